/*
 * Builds the title field, clock, date and title request, and keeps them in step with the meeting
 * model. Typing goes straight into the model, while refresh carries the model's title, the elapsed
 * time and the paused state back to the widgets. Return is handled apart from both and leads to
 * the finish callback only when the meeting is waiting for a title and has one.
 */
#include "app/Meeting/TitleLine.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/ColourMark.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"

namespace tallowmere::app {
namespace {

namespace Facts = MeetingWindowFacts;
using namespace MeetingDrawing;

// The border is 1px wide in every state and merely changes colour, so the text does not shift when
// the outline appears. HexArgb writes the alpha as well; without it a transparent border would
// come out black.
QString fieldStyle(QColor border) {
  return QString("QLineEdit { border: 1px solid %1; border-radius: 6px; background: transparent; padding: 0 4px; }")
      .arg(border.name(QColor::HexArgb));
}

}  // namespace

TitleLine::TitleLine(MeetingViewContext context, std::function<void()> finish, QWidget* parent)
    : QWidget(parent), context_(context), finish_(std::move(finish)) {
  const auto& strings = context_.strings;
  const auto look = context_.appearance;
  auto* column = columnOn(this, 2);

  auto* top = innerRow(8);
  field_ = new QLineEdit(this);
  field_->setObjectName("meeting.title");
  field_->setPlaceholderText(qText(strings.words(L10n::meetingTitlePlaceholder)));
  field_->setAccessibleName(field_->placeholderText());
  auto font = Typography::weighted(Typography::title2(), QFont::DemiBold);
  font.setStyleHint(QFont::Serif);
  font.setFamily("serif");
  field_->setFont(font);
  field_->setMinimumHeight(24);
  field_->setFrame(false);
  field_->setFocusPolicy(Qt::ClickFocus);  // the window opens with nothing focused
  setColour(field_, Palette::label, look, QPalette::Text);
  setColour(field_, Palette::tertiaryLabel, look, QPalette::PlaceholderText);
  field_->setStyleSheet(fieldStyle(Qt::transparent));
  // textEdited fires for the person's edits but not for setText, so the text that refresh puts in
  // is not written back to the model.
  connect(field_, &QLineEdit::textEdited, this,
          [this](const QString& text) { context_.meeting.setTitle(text.toStdString()); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { submitted(); });
  // The stretch gives the field all spare width and keeps the dot and clock at the end of the
  // line.
  top->addWidget(field_, 1);

  dot_ = new ColourMark(qColour(Palette::errorBorder, look), 8, ColourMark::Shape::dot, this);
  top->addWidget(dot_, 0, Qt::AlignVCenter);
  auto clockFont = Typography::callout();
  clockFont.setStyleHint(QFont::Monospace);
  clock_ = plainLabel(this, clockFont, Palette::cardSecondaryText, look, "meeting.recordingTime");
  top->addWidget(clock_, 0, Qt::AlignVCenter);
  column->addLayout(top);

  date_ = plainLabel(this, Typography::callout(), Palette::cardSecondaryText, look, "meeting.date");
  date_->setContentsMargins(4, 0, 4, 0);
  column->addWidget(date_);
  required_ = plainLabel(this, Typography::callout(), Palette::errorText, look, "meeting.titleRequired");
  required_->setText(qText(strings.words(L10n::meetingTitleRequired)));
  required_->setWordWrap(true);
  required_->setContentsMargins(4, 0, 4, 0);
  column->addWidget(required_);
  // Matches outlined_, which starts false; refresh shows the sentence together with the outline.
  required_->hide();
}

void TitleLine::submitted() {
  auto& meeting = context_.meeting;
  // Return does nothing during an ordinary recording, nor while the requested title is still
  // empty.
  if (!meeting.asksForName() || !meeting.hasTitle()) return;
  meeting.rename().keepRenameBeforeLeaving();
  finish_();
}

void TitleLine::refresh(double elapsed, bool paused) {
  auto& meeting = context_.meeting;
  const auto title = qText(meeting.title());
  // setText moves the cursor to the end and clears the undo history. After a keystroke the model
  // normally holds the same text already, so skipping the call lets the person edit in the middle
  // of a title.
  if (field_->text() != title) field_->setText(title);
  const bool needsTitle = Facts::needsTitle(meeting);
  // A new style sheet makes Qt style the field again, so it is set only when the need for a title
  // flips, not on every tick of the clock.
  if (needsTitle != outlined_) {
    outlined_ = needsTitle;
    const auto look = context_.appearance;
    field_->setStyleSheet(fieldStyle(needsTitle ? qColour(Palette::errorBorder, look) : QColor(Qt::transparent)));
  }
  showIf(required_, needsTitle);
  showIf(dot_, !paused);
  setTextIf(clock_, Facts::clockLine(context_.strings, elapsed, paused));
  setTextIf(date_, Facts::dateLine(context_.strings, meeting, elapsed));
}

}  // namespace tallowmere::app
