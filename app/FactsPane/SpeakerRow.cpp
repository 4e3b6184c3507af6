/*
 * Holds one Look that drives how the row draws, speaks and answers clicks. show() stores a new one
 * and pushes it into the labels, glyph, cursor and margins, while the painted badge and bar read
 * it back through look() when they next paint. The held naming field is the other shared state:
 * show() and holdField() both check it, so the guess glyph stays out of sight during naming. A
 * press on a live name waits on a timer before it is reported, other left presses are reported at
 * once, and callbacks are tested for being set before they run.
 */
#include "app/FactsPane/SpeakerRow.hpp"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Library/StateGlyph.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// The slash in SpeakerBadge::paint() is written for this side: its ends at 6 and 16 lie evenly
// around 11, half of 22.
constexpr int speakerBadgeSide = 22;

// A part of the row painted from the row's look, antialiased, its fills without an outline.
class SpeakerRowPart : public QWidget {
 public:
  SpeakerRowPart(const SpeakerRow& row, Appearance appearance, QWidget* parent)
      : QWidget(parent), row_(row), appearance_(appearance) {}

 protected:
  virtual void paint(QPainter& painter) = 0;
  // Read from the row at paint time, not copied, so after a change the row only has to call
  // update() on the part.
  const SpeakerRow::Look& look() const { return row_.look(); }
  Appearance appearance() const { return appearance_; }

  // Parts fill in paint() and cannot replace this handler, so each starts with the same painter.
  // One that wants an outline sets its own pen.
  void paintEvent(QPaintEvent*) final {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paint(painter);
  }

 private:
  const SpeakerRow& row_;
  Appearance appearance_;
};

// The round badge: initials on the face colour, or a slash for one who did not take part.
class SpeakerBadge final : public SpeakerRowPart {
 public:
  SpeakerBadge(const SpeakerRow& row, Appearance appearance, QWidget* parent)
      : SpeakerRowPart(row, appearance, parent) {
    setFixedSize(speakerBadgeSide, speakerBadgeSide);
  }

 protected:
  void paint(QPainter& painter) override {
    painter.setBrush(qColour(Palette::libraryFace, appearance()));
    painter.drawEllipse(rect());
    painter.setPen(qColour(Palette::librarySecondaryText, appearance()));
    if (look().notTakingPart) {
      painter.drawLine(QPointF(6, 16), QPointF(16, 6));
    } else {
      painter.setFont(Typography::weighted(Typography::caption(), QFont::DemiBold));
      painter.drawText(rect(), Qt::AlignCenter, look().initials);
    }
    // Comes last so that the dot lies over the disc. The pen is cleared again because the one set
    // for the initials would outline it. At side 22 the dot covers x 16 to 22 and y 0 to 6.
    if (look().needsName) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(qColour(Palette::libraryNeedsYou, appearance()));
      painter.drawEllipse(QRectF(width() - 6, 0, 6, 6));
    }
  }
};

// The speaking-time bar: a track and the row's share of it in the speaker's colour.
class SpeakerShareBar final : public SpeakerRowPart {
 public:
  SpeakerShareBar(const SpeakerRow& row, Appearance appearance, QWidget* parent)
      : SpeakerRowPart(row, appearance, parent) {
    setFixedHeight(3);
  }

 protected:
  void paint(QPainter& painter) override {
    painter.setBrush(qColour(Palette::libraryLaneGround, appearance()));
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
    // A width of 200 and a share of 0.25 give 50: the rectangle runs from 0.5 to 49.5, and half of
    // its one-pixel outline on either side brings the painted edges to 0 and 50. A share of zero
    // leaves the bare track with no outline on it.
    const double filled = width() * look().share;
    if (filled <= 0) return;
    painter.setBrush(look().colour);
    painter.setPen(QPen(qColour(Palette::laneEdge, appearance()), 1));
    painter.drawRoundedRect(QRectF(0.5, 0.5, filled - 1, height() - 1), 2, 2);
  }
};

}  // namespace

SpeakerRow::SpeakerRow(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : HoverTracking(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.speakers.line");
  auto* row = rowOn(this, 8, {0, 3, 0, 3});
  // The badge goes in first and the column second; holdField() relies on this order to find the
  // column.
  badge_ = new SpeakerBadge(*this, appearance, this);
  row->addWidget(badge_, 0, Qt::AlignTop);
  auto* column = innerColumn(0);
  name_ = plainTextLabel({}, Typography::callout(), this, false);
  second_ = plainTextLabel({}, Typography::subheadline(), this, false);
  setWordsColour(second_, qColour(Palette::librarySecondaryText, appearance));
  setWordsColour(name_, qColour(Palette::label, appearance));
  bar_ = new SpeakerShareBar(*this, appearance, this);
  bar_->setObjectName("library.speakers.share");
  glyph_ = new StateGlyph(strings, appearance, this);
  // The glyph gets a forwarder that looks at keep when it is used, so the owner can set or replace
  // keep after construction.
  glyph_->keep = [this] {
    if (keep) keep();
  };
  glyph_->hide();
  auto* nameLine = innerRow(10);
  nameLine->addWidget(name_);
  nameLine->addWidget(glyph_, 0, Qt::AlignVCenter);
  nameLine->addStretch(1);
  column->addLayout(nameLine);
  column->addWidget(second_);
  column->addSpacing(3);
  column->addWidget(bar_);
  row->addLayout(column, 1);
  // mousePressEvent() starts and stops this timer; if it runs out undisturbed, the press was a
  // lone click on a live name.
  pendingName_ = new QTimer(this);
  pendingName_->setSingleShot(true);
  connect(pendingName_, &QTimer::timeout, this, [this] { emit nameClicked(); });
  setMouseTracking(true);
}

// Hides QWidget::show() for callers holding a SpeakerRow, since the names match. An equal look
// returns early, so repeated calls cost no relayout or repaint. A new field in Look takes part in
// that comparison through its defaulted operator==.
void SpeakerRow::show(const Look& look) {
  if (look == look_) return;
  look_ = look;
  name_->setText(look.name);
  name_->setFont(look.selected ? Typography::weighted(Typography::callout(), QFont::DemiBold) : Typography::callout());
  second_->setText(look.second);
  glyph_->setState(look.state);
  glyph_->setVisible(std::holds_alternative<VoiceState::Suggested>(look.state.value) && !field_);
  // The object name follows the selection, so a lookup by name has to expect either of the two.
  setObjectName(look.selected ? "library.speakers.selected" : "library.speakers.line");
  name_->setCursor(look.live ? Qt::IBeamCursor : Qt::ArrowCursor);
  // The chosen row's frame keeps its bar off the rounded edge.
  layout()->setContentsMargins(look.selected ? 6 : 0, 3, look.selected ? 6 : 0, look.selected ? 6 : 3);
  update();
  badge_->update();
  bar_->update();
}

// Passing null brings the name back. The old field is only taken out of the layout, neither
// deleted nor hidden here, so its owner deals with it. Item 1 is the column built in the
// constructor; the cast is unchecked, so a changed order there has to be matched here.
void SpeakerRow::holdField(QWidget* field) {
  if (field == field_) return;
  auto* column = static_cast<QVBoxLayout*>(layout()->itemAt(1)->layout());
  if (field_) column->removeWidget(field_);
  field_ = field;
  if (field_) {
    field_->setParent(this);
    column->insertWidget(0, field_);
    field_->show();
  }
  name_->setVisible(!field_);
  glyph_->setVisible(std::holds_alternative<VoiceState::Suggested>(look_.state.value) && !field_);
}

std::optional<AccessiblePart> SpeakerRow::accessibleSelf() const {
  AccessiblePart self;
  self.role = look_.isUser ? QAccessible::StaticText : QAccessible::Button;
  self.name = look_.spoken;
  self.value = look_.second;
  self.selected = look_.selected;
  // One element, the glyph's words in its own; while naming, the field inside stays reachable.
  self.showsChildren = field_ != nullptr;
  // The person's own row stops here: static text with no hint and no actions.
  if (look_.isUser) return self;
  self.description = QString::fromStdString(strings_.words(L10n::speakerRowHint));
  auto* row = const_cast<SpeakerRow*>(this);
  // The actions test their callbacks when invoked, not when this list is built.
  self.actions.push_back({QAccessibleActionInterface::pressAction(), [row] {
                            if (row->toggleSelection) row->toggleSelection();
                          }});
  if (look_.canRename)
    self.actions.push_back({QString::fromStdString(strings_.words(L10n::speakerActionName)), [row] {
                              if (row->rename) row->rename();
                            }});
  return self;
}

void SpeakerRow::paintEvent(QPaintEvent*) {
  if (!look_.selected && !hovering()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Selection wins over hover, so a selected row looks the same under the pointer. The half-pixel
  // inset below keeps the one-pixel outline within the widget.
  painter.setBrush(qColour(look_.selected ? Palette::libraryCanvas : Palette::libraryHover, appearance_));
  painter.setPen(look_.selected ? QPen(qColour(Palette::libraryHairline, appearance_), 1) : QPen(Qt::NoPen));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// Any left press cancels a pending naming, wherever on the row it lands. With a double-click time
// of 400 ms, a lone press on a live name starts the timer and nameClicked() follows 400 ms later;
// a second press after 200 ms stops it and, as 200 is below 400, does not start it again.
void SpeakerRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const qint64 since = now - lastClickAt_;
  lastClickAt_ = now;
  pendingName_->stop();
  // Hidden while a naming field is held, the name then catches no clicks, and its old geometry
  // must not count.
  const bool onName = name_->isVisible() && name_->geometry().contains(event->position().toPoint());
  if (onName && look_.live) {
    // The second half of a double-click never opens naming; a lone click does, once the
    // double-click time has passed without a second one.
    const int interval = QApplication::styleHints()->mouseDoubleClickInterval();
    if (since >= interval) pendingName_->start(interval);
    return;
  }
  emit clicked();
}

void SpeakerRow::hoverChanged() { emit hovered(hovering()); }

void SpeakerRow::contextMenuEvent(QContextMenuEvent* event) {
  // Without this test the menu could open with an entry whose handler calls an empty function.
  if (!look_.canRename || !rename) return;
  QMenu menu(this);
  menu.setObjectName("library.speakers.menu");
  menu.addAction(renameWords, this, [this] { rename(); })->setObjectName("library.people.rename");
  menu.exec(event->globalPos());
}

}  // namespace tallowmere::app
