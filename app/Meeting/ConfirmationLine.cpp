/*
 * Shows one sentence about the last action in the meeting window, with a button that takes it
 * back. The constructor fixes the form, full or folded; refresh then changes only the words and
 * whether Undo shows. A click on Undo goes straight to the meeting model.
 */
#include "app/Meeting/ConfirmationLine.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
namespace Facts = MeetingWindowFacts;

ConfirmationLine::ConfirmationLine(MeetingViewContext context, bool folded, QWidget* parent)
    : QWidget(parent), context_(context) {
  const auto look = context_.appearance;
  auto* line = rowOn(this, 6);
  // In the folded form check_ stays null, so code that uses it has to test it first.
  if (!folded) {
    setMinimumHeight(28);
    check_ = new GlyphView(Glyph::checkmarkCircle, {16, 16}, qColour(Palette::success, look), this);
    line->addWidget(check_);
  }
  text_ = plainLabel(this, Typography::callout(), Palette::label, look, "meeting.line");
  text_->setWordWrap(!folded);
  // The width the text would like is ignored, so a long sentence does not widen the window; the
  // stretch below gives it the room that is left.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(text_, 1);
  undo_ = new QPushButton(qText(context_.strings.words(L10n::undo)), this);
  undo_->setObjectName("meeting.line.undo");
  undo_->setFlat(true);
  undo_->setFont(Typography::weighted(Typography::callout(), QFont::Medium));
  undo_->setCursor(Qt::PointingHandCursor);
  undo_->setStyleSheet(QString("QPushButton { border: none; padding: 0 2px; color: %1; }")
                           .arg(qColour(Palette::label, look).name(QColor::HexArgb)));
  line->addWidget(undo_);
  connect(undo_, &QPushButton::clicked, this, [this] { context_.meeting.undoMark(); });
}

void ConfirmationLine::refresh(const MeetingConfirmation& line) {
  const auto words = Facts::text(context_.strings, line);
  setTextIf(text_, words);
  // Set along with the text, so that the screen reader and the eye get the same words.
  text_->setAccessibleName(qText(words));
  showIf(undo_, Facts::canUndo(line));
}

}  // namespace tallowmere::app
