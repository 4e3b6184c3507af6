/*
 * Builds four alternative contents for one band in a single row and shows at most one of them at a
 * time. The constructor fills in the fixed sentences once; refresh asks the meeting facts which
 * content applies and switches visibility to match. Only the confirmation line is given new
 * content on refresh.
 */
#include "app/Meeting/HintSlot.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "app/Meeting/ConfirmationLine.hpp"
#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
namespace Facts = MeetingWindowFacts;

HintSlot::HintSlot(MeetingViewContext context, QWidget* parent) : QWidget(parent), context_(context) {
  const auto look = context_.appearance;
  const auto& strings = context_.strings;
  setFixedHeight(28);
  auto* stack = new QHBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  line_ = new ConfirmationLine(context_, false, this);
  stack->addWidget(line_, 1);

  // "Press (glyph) while an attendee speaks": the words around the speaking glyph.
  glyphSentence_ = new QWidget(this);
  // The three hints share this object name, so a search by name finds several widgets, of which
  // refresh shows one at most.
  glyphSentence_->setObjectName("meeting.list.hint");
  auto* sentence = rowOn(glyphSentence_, 3);
  // The format is filled with a placeholder and then split around it, so the translated sentence
  // decides which words stand before the glyph and which after.
  const auto words =
      strings.fill(L10n::listHelpFormat, {L10n::Argument::text("glyph", std::string(L10n::glyphPlaceholder))});
  const auto parts = L10n::aroundGlyph(words);
  auto* before = plainLabel(glyphSentence_, Typography::callout(), Palette::cardSecondaryText, look);
  before->setText(qText(parts.before));
  sentence->addWidget(before);
  sentence->addWidget(new GlyphView(Glyph::personWave, {18, 18}, qColour(Palette::accent, look), glyphSentence_));
  auto* after = plainLabel(glyphSentence_, Typography::callout(), Palette::cardSecondaryText, look);
  after->setText(qText(parts.after));
  sentence->addWidget(after);
  sentence->addStretch();
  // The accessible name carries the sentence whole, with words standing in for the picture.
  glyphSentence_->setAccessibleName(
      qText(strings.fill(L10n::listHelpFormat, {L10n::Argument::text("glyph", strings.words(L10n::glyphSpoken))})));
  stack->addWidget(glyphSentence_, 1);

  everyoneHeard_ = plainLabel(this, Typography::callout(), Palette::cardSecondaryText, look, "meeting.list.hint");
  everyoneHeard_->setText(qText(strings.words(L10n::everyoneHeard)));
  everyoneHeard_->setWordWrap(true);
  stack->addWidget(everyoneHeard_, 1);

  wellSampled_ = new QWidget(this);
  wellSampled_->setObjectName("meeting.list.hint");
  auto* well = rowOn(wellSampled_, 6);
  well->addWidget(new GlyphView(Glyph::checkmarkCircle, {16, 16}, qColour(Palette::success, look), wellSampled_));
  auto* wellWords = plainLabel(wellSampled_, Typography::callout(), Palette::cardSecondaryText, look);
  wellWords->setText(qText(strings.words(L10n::everyoneWellSampled)));
  wellSampled_->setAccessibleName(wellWords->text());
  well->addWidget(wellWords);
  well->addStretch();
  stack->addWidget(wellSampled_, 1);
  // Everything starts hidden, so the band is empty until the first refresh. The casts give the
  // braced list a single element type, without which the loop does not compile.
  for (auto* shown :
       {static_cast<QWidget*>(line_), glyphSentence_, static_cast<QWidget*>(everyoneHeard_), wellSampled_})
    shown->hide();
}

void HintSlot::refresh(bool paused) {
  const auto shown = Facts::hintShown(context_.meeting, paused);
  // The line is dereferenced unchecked: hintShown may answer confirmation only while the attendees
  // place has a line, so the two must change together. It is filled before it is shown, so old
  // words do not appear.
  if (shown == Facts::HintShown::confirmation)
    line_->refresh(*Facts::line(context_.meeting, Facts::LinePlace::attendees));
  // A value that matches none of these four tests leaves the band empty at its fixed height.
  showIf(line_, shown == Facts::HintShown::confirmation);
  showIf(glyphSentence_, shown == Facts::HintShown::clickWhileSpeaking);
  showIf(everyoneHeard_, shown == Facts::HintShown::everyoneHeard);
  showIf(wellSampled_, shown == Facts::HintShown::everyoneWellSampled);
}

}  // namespace tallowmere::app
