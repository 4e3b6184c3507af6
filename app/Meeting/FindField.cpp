/*
 * Draws a pill-shaped search box and keeps it in step with the find text held by the meeting
 * model. Typing, the clear button and Escape go through edited, which writes the model first, then
 * sets the announcement timer, then redraws from the model. refresh copies from the model to the
 * field, so a find text set elsewhere shows here too once it runs.
 */
#include "app/Meeting/FindField.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/Announcer.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingText.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
using A = L10n::Argument;

FindField::FindField(MeetingViewContext context, QWidget* parent) : QWidget(parent), context_(context) {
  const auto look = context_.appearance;
  setFixedSize(150, 20);
  auto* line = rowOn(this, 4, {6, 0, 6, 0});
  line->addWidget(new GlyphView(Glyph::magnifier, {12, 12}, qColour(Palette::cardTertiaryText, look), this));
  field_ = new QLineEdit(this);
  field_->setObjectName("meeting.find");
  field_->setFrame(false);
  field_->setFont(Typography::subheadline());
  field_->setPlaceholderText(qText(context_.strings.words(L10n::findPlaceholder)));
  field_->setAccessibleName(qText(context_.strings.words(L10n::findLabel)));
  field_->setFocusPolicy(Qt::ClickFocus);
  field_->setStyleSheet("QLineEdit { background: transparent; }");
  field_->installEventFilter(this);
  line->addWidget(field_, 1);
  clear_ = new QPushButton(this);
  clear_->setObjectName("meeting.find.clear");
  clear_->setAccessibleName(qText(context_.strings.words(L10n::findClear)));
  clear_->setFixedSize(14, 14);
  clear_->setFlat(true);
  clear_->setStyleSheet("QPushButton { border: none; background: transparent; }");
  new GlyphView(Glyph::xmarkCircle, {14, 14}, qColour(Palette::cardTertiaryText, look), clear_);
  line->addWidget(clear_);
  clear_->hide();
  announcing_.setSingleShot(true);
  announcing_.setInterval(announceDelay);
  connect(&announcing_, &QTimer::timeout, this, [this] { announce(); });
  // textEdited fires for the person's own edits and not for setText, so the setText in refresh
  // does not loop back into edited.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { edited(text); });
  connect(clear_, &QPushButton::clicked, this, [this] { edited({}); });
}

void FindField::edited(const QString& text) {
  context_.meeting.setFindText(text.toStdString());
  announceSoon();
  refresh();
}

void FindField::refresh() {
  const auto text = qText(context_.meeting.findText());
  // setText moves the cursor to the end, so it runs only when the texts differ; otherwise a letter
  // typed in the middle of a word would throw the cursor to the end.
  if (field_->text() != text) field_->setText(text);
  showIf(clear_, !text.isEmpty());
}

void FindField::announceSoon() {
  // Stopping before the check drops a pending announcement once the text is cleared. Keys at 0,
  // 300 and 600 ms restart the wait and give one announcement at 1350 ms.
  announcing_.stop();
  if (MeetingText::trimmed(context_.meeting.findText()).empty()) return;
  announcing_.start();
}

void FindField::announce() {
  auto& meeting = context_.meeting;
  const auto trimmed = MeetingText::trimmed(meeting.findText());
  if (trimmed.empty()) return;
  // With 3 of 12 attendees matching, the sentence is filled with shown 3 and total 12; with no
  // match it is filled with the trimmed text instead.
  const auto shown = std::int64_t(meeting.visibleRows().size());
  const auto words = shown > 0 ? context_.strings.fill(
                                     L10n::findShownFormat,
                                     {A::count("shown", shown), A::count("total", std::int64_t(meeting.rows().size()))})
                               : context_.strings.fill(L10n::findNoneFormat, {A::text("text", trimmed)});
  context_.announcer.announce(words, Announcer::Priority::normal);
}

bool FindField::eventFilter(QObject* watched, QEvent* event) {
  // Escape is consumed only while there is a text to clear; otherwise it goes on to the field as
  // an ordinary key.
  if (watched == field_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !context_.meeting.findText().empty()) {
    edited({});
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FindField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(qColour(Palette::cardFill, context_.appearance));
  painter.setPen(QPen(qColour(Palette::separator, context_.appearance), 0.5));
  // The inset of 0.25 keeps the 0.5 wide outline inside the widget, and radius 10 on a height of
  // 20 gives round ends.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
}

}  // namespace tallowmere::app
