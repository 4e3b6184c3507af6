/*
 * Draws one attendee and passes the person's actions on to the meeting model. refresh stores a
 * copy of the model's row and sets words, names and tooltips from it; refreshTrailing then decides
 * what stands at the end of the line. Hover and focus changes call refreshTrailing alone, between
 * refreshes, so it works from the stored copy. Button clicks and the context menu change the model
 * by the attendee's id and leave the drawing to a later refresh.
 */
#include "app/Meeting/AttendeeRow.hpp"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/Meeting/NameField.hpp"
#include "app/Meeting/SpeakingButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
using A = L10n::Argument;

// Three dots filled up to the level, or a check mark once the voice is well sampled.
class AttendeeRow::SampleIndicator : public QWidget {
 public:
  SampleIndicator(Appearance appearance, QWidget* parent) : QWidget(parent), appearance_(appearance) {
    setFixedSize(19, 16);
  }
  void setLevel(int level) { repaintOnChange(*this, level_, level); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // From level 3 on the check mark takes the place of the dots, so the loop below deals with
    // lower levels only.
    if (level_ >= 3) {
      draw(painter, Glyph::checkmarkCircle, QRectF(1.5, 0, 16, 16), qColour(Palette::success, appearance_));
      return;
    }
    const auto dot = qColour(Palette::secondaryLabel, appearance_);
    // The dots start at 0.5, 7.5 and 14.5. At level 2 the first two are filled and the third is an
    // outline; at level 0 all three are outlines.
    for (int i = 0; i < 3; ++i) {
      painter.setPen(QPen(dot, 1));
      painter.setBrush(i < level_ ? dot : QColor(Qt::transparent));
      painter.drawEllipse(QRectF(0.5 + i * 7, 5.5, 5, 5));
    }
  }

 private:
  Appearance appearance_;
  // Below every level that can fill a dot, so that a first level of 0 still differs from it.
  int level_ = -1;
};

namespace {

QPushButton* smallButton(const std::string& words, Appearance look, QWidget* parent) {
  auto* button = new QPushButton(qText(words), parent);
  button->setFont(Typography::subheadline());
  button->setFixedHeight(20);
  // The Tab key can reach the button but a click does not focus it. Focus keeps the row's buttons
  // showing, so a focusing click would leave them there after the pointer has gone.
  button->setFocusPolicy(Qt::TabFocus);
  button->setStyleSheet(QString("QPushButton { background: %1; border: 1px solid %2; border-radius: 5px; "
                                "padding: 0 5px; color: %3; } QPushButton:pressed { background: %4; }")
                            .arg(qColour(Palette::cardFill, look).name(QColor::HexArgb),
                                 qColour(Palette::separator, look).name(QColor::HexArgb),
                                 qColour(Palette::label, look).name(QColor::HexArgb),
                                 qColour(Palette::pressedShade, look).name(QColor::HexArgb)));
  return button;
}

}  // namespace

AttendeeRow::AttendeeRow(MeetingViewContext context, QWidget* parent) : HoverTracking(parent), context_(context) {
  const auto look = context_.appearance;
  const auto& strings = context_.strings;
  setAttribute(Qt::WA_Hover);
  setMinimumHeight(34);
  auto* line = rowOn(this, 8, {4, 0, 4, 0});
  speak_ = new SpeakingButton(context_, this);
  line->addWidget(speak_);
  name_ = new NameField(context_, this);
  line->addWidget(name_);
  line->addStretch(1);
  newTag_ = plainLabel(this, Typography::weighted(Typography::caption(), QFont::DemiBold),
                       Palette::librarySecondaryText, look);
  newTag_->setText(qText(strings.words(L10n::newTag)).toUpper());
  line->addWidget(newTag_);
  notHeard_ = plainLabel(this, Typography::subheadline(), Palette::errorText, look);
  notHeard_->setText(qText(strings.words(L10n::rowNotHeard)));
  line->addWidget(notHeard_);
  indicator_ = new SampleIndicator(look, this);
  line->addWidget(indicator_);
  auto timeFont = Typography::callout();
  timeFont.setStyleHint(QFont::Monospace);
  time_ = plainLabel(this, timeFont, Palette::librarySecondaryText, look);
  line->addWidget(time_);
  clear_ = smallButton(strings.words(L10n::clearMarks), look, this);
  remove_ = smallButton(strings.words(L10n::remove), look, this);
  remove_->setAccessibleName(qText(strings.words(L10n::removeFromMeeting)));
  line->addWidget(clear_);
  line->addWidget(remove_);
  cross_ = new QPushButton(this);
  cross_->setFlat(true);
  cross_->setFixedSize(22, 22);
  cross_->setFocusPolicy(Qt::TabFocus);
  cross_->setStyleSheet("QPushButton { border: none; background: transparent; }");
  auto* crossGlyph = new GlyphView(Glyph::xmark, {22, 22}, qColour(Palette::librarySecondaryText, look), cross_);
  crossGlyph->move(0, 0);
  line->addWidget(cross_);
  // Only these two are watched, because their focus decides whether the buttons or the time show.
  for (auto* button : {clear_, remove_}) button->installEventFilter(this);
  // The id is read from row_ at the click, so the connections made here follow whichever row was
  // set last.
  connect(clear_, &QPushButton::clicked, this, [this] { context_.meeting.clearMarks(row_.id); });
  connect(remove_, &QPushButton::clicked, this, [this] { context_.meeting.removeAttendee(row_.id); });
  connect(cross_, &QPushButton::clicked, this, [this] { context_.meeting.removeAttendee(row_.id); });
}

void AttendeeRow::refresh(const MeetingModel::Row& row, bool paused) {
  // Hovering, focus changes, clicks and the context menu come without a row and read this copy.
  row_ = row;
  const auto& strings = context_.strings;
  const auto id = row.id.text();
  // The object name changes with the row's state: an attendee goes from "meeting.toMark." to
  // "meeting.marked." with the first mark, and back when the marks are cleared.
  setObjectName(qText((row.hasMarks() ? "meeting.marked." : "meeting.toMark.") + id));
  setAccessibleName(qText(row.isNew ? strings.fill(L10n::newSpokenFormat, {A::text("name", row.name)}) : row.name));
  const bool asks = context_.meeting.asksForName();
  speak_->refresh(row, paused || asks);
  name_->refresh(row);
  showIf(newTag_, row.isNew);
  // This line and the indicator take turns: while the meeting asks for a name, an attendee without
  // marks shows the words, and in every other case the indicator shows.
  showIf(notHeard_, asks && !row.hasMarks());
  showIf(indicator_, !(asks && !row.hasMarks()));
  indicator_->setLevel(row.level);
  MeetingDrawing::setToolTip(indicator_, L10n::indicator(strings, row.level, std::int64_t(row.marks.size())));
  // One mark shows its time, several show their number: three marks give the count sentence with
  // 3. Without marks there is no latest mark to read, and the old text can stay because
  // refreshTrailing hides the label.
  if (row.hasMarks())
    setTextIf(time_, row.marks.size() == 1
                         ? ElapsedClock::panel(row.latest().at.value)
                         : strings.fill(L10n::marksCountFormat, {A::count("count", std::int64_t(row.marks.size()))}));
  clear_->setObjectName(qText("meeting.clearMarks." + id));
  remove_->setObjectName(qText("meeting.remove." + id));
  // Shares its object name with remove_. The two never show together, since remove_ needs marks
  // and the cross needs none.
  cross_->setObjectName(qText("meeting.remove." + id));
  MeetingDrawing::setToolTip(clear_, strings.fill(L10n::clearTooltipFormat, {A::text("name", row.name)}));
  const auto removeSpoken = strings.fill(L10n::removeSpokenFormat, {A::text("name", row.name)});
  MeetingDrawing::setToolTip(remove_, removeSpoken);
  MeetingDrawing::setToolTip(cross_, removeSpoken);
  cross_->setAccessibleName(qText(removeSpoken));
  // Comes after row_ is replaced, since it reads the marks from there.
  refreshTrailing();
}

void AttendeeRow::refreshTrailing() {
  // With marks, the end of the line shows either the time or the two buttons, the buttons while
  // the pointer or the keyboard is on them or the row is hovered. Without marks both give way to
  // the cross, whatever the pointer does.
  const bool buttons = row_.hasMarks() && (hovering() || clear_->hasFocus() || remove_->hasFocus());
  showIf(time_, row_.hasMarks() && !buttons);
  showIf(clear_, buttons);
  showIf(remove_, buttons);
  showIf(cross_, !row_.hasMarks());
}

bool AttendeeRow::eventFilter(QObject* watched, QEvent* event) {
  // Qt has moved the focus before these events arrive, so going from clear to remove finds remove_
  // focused and the buttons stay. The event itself is passed on unchanged.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) refreshTrailing();
  return QWidget::eventFilter(watched, event);
}

void AttendeeRow::hoverChanged() { refreshTrailing(); }

void AttendeeRow::paintEvent(QPaintEvent*) {
  if (!hovering()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(qColour(Palette::libraryHover, context_.appearance));
  painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

void AttendeeRow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // The menu runs its own event loop, in which refresh may replace row_. The copied id keeps the
  // actions on the attendee the menu was opened for.
  const auto id = row_.id;
  auto& meeting = context_.meeting;
  // Clearing is offered only when there are marks to clear; removing is always offered.
  if (row_.hasMarks())
    menu.addAction(qText(context_.strings.words(L10n::clearMarks)), [&meeting, id] { meeting.clearMarks(id); });
  menu.addAction(qText(context_.strings.words(L10n::removeFromMeeting)),
                 [&meeting, id] { meeting.removeAttendee(id); });
  menu.exec(event->globalPos());
}

}  // namespace tallowmere::app
