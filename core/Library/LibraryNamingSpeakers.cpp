// The speakers of the open record, what speaks for their names, and the facts pane's settings.
#include <algorithm>

#include "base/UUID.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Naming/SpeakerEvidence.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"

namespace tallowmere {

namespace {

// Answers who speaks in the open record, which turns are theirs and which of them the views should
// highlight. The speaker lines and colour places are derived from the context, the shown lines and
// the user's name, and kept until one of these changes. One speaker line can hold several voice
// ids, so lookups by voice usually widen to the whole line first. Hovering takes precedence over
// selection wherever both could decide the highlight.
bool contains(const std::vector<base::UUID>& list, const base::UUID& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// Rebuilds the kept lines and places when the key differs: the open record, the version of the
// lines, the transcript's `updatedAt` and the user's name. An edit to the transcript must
// therefore move `updatedAt`, as the turn moves do, or this may keep serving the former speakers.
void LibraryNaming::keepSpeakers() {
  SpeakersKey key{model_.open() ? std::optional(model_.open()->id) : std::nullopt, *model_.lines().linesVersion,
                  context_ ? std::optional(context_->transcript.updatedAt) : std::nullopt,
                  host_.settings().transcription().userName()};
  if (speakersKept_ && speakersKept_->key == key) return;
  auto lines = SpeakerLines::make(contextHere(), model_.lines().shownLines(), key.user);
  auto places = SpeakerLines::places(lines, contextHere());
  // `key` is moved here and not earlier because `SpeakerLines::make` above still reads `key.user`.
  speakersKept_ = SpeakersKept{std::move(key), std::move(lines), std::move(places)};
}

// The reference points into the kept value, so its elements last until a later call finds a
// changed key and rebuilds them. Copy what must outlive a change to the record.
const std::vector<SpeakerLine>& LibraryNaming::speakerLines() {
  keepSpeakers();
  return speakersKept_->lines;
}

const std::map<base::UUID, std::int64_t>& LibraryNaming::colourPlaces() {
  keepSpeakers();
  return speakersKept_->places;
}

std::vector<VoiceLine> LibraryNaming::voiceLines(const SpeakerLine& line) const {
  return SpeakerLines::voiceLines(contextHere(), line, model_.lines().shownLines());
}

std::optional<SpeakerEvidence> LibraryNaming::evidence(const base::UUID& voiceID) {
  return SpeakerEvidenceOf::evidence(contextHere(), voiceID, speakerLines(), model_.lines().shownLines());
}

std::vector<MovePerson> LibraryNaming::people(const base::UUID& voiceID) const {
  return SpeakerEvidenceOf::people(contextHere(), voiceID, host_.settings().transcription().userName(),
                                   model_.app().collationLocale());
}

std::vector<MarkLanding::Unlanded> LibraryNaming::unlandedMoments() const {
  return context_ && context_->landing ? context_->landing->unlanded : std::vector<MarkLanding::Unlanded>{};
}

// A chosen name comes first, then the words for a voice set aside as no participant. Without
// either, or without a context, the voice gets the unnamed label with its number.
std::string LibraryNaming::label(const base::UUID& voiceID) const {
  if (context_) {
    const auto choice = context_->transcript.choice(voiceID);
    if (auto* named = std::get_if<Transcript::Choice::Named>(&choice.value)) return named->name;
    if (std::holds_alternative<Transcript::Choice::NotParticipant>(choice.value))
      return speakerWords(SpeakerLabel{SpeakerLabel::NotParticipant{}});
  }
  return speakerWords(SpeakerLabel{SpeakerLabel::Unnamed{number(voiceID)}});
}

// Collects the turns of the whole speaker, not just of the given voice. If a line holds voices A
// and B, asking for A also returns the turns of B.
std::vector<LibraryNaming::IndexedTurn> LibraryNaming::turnLines(const base::UUID& voiceID) {
  const auto& speakers = speakerLines();
  auto line = std::find_if(speakers.begin(), speakers.end(),
                           [&](const SpeakerLine& speaker) { return contains(speaker.voiceIDs, voiceID); });
  // A voice on no speaker line still gets an answer: the user's voice stands for itself, and
  // another voice is widened by `speakerVoices`.
  const std::vector<base::UUID> voices = line != speakers.end() ? line->voiceIDs
                                         : isUserVoice(voiceID) ? std::vector<base::UUID>{voiceID}
                                                                : speakerVoices(voiceID);
  std::vector<IndexedTurn> turns;
  for (const auto& shown : model_.lines().shownLines())
    if (const auto* turn = shown.turn())
      if (std::any_of(turn->voiceIDs.begin(), turn->voiceIDs.end(),
                      [&](const auto& id) { return contains(voices, id); }))
        turns.push_back({shown.index, *turn});
  return turns;
}

// Opens the facts pane on the speakers and selects the first one in line order whose state is not
// confirmed. When all are confirmed, or there are none, the pane still opens and the selection
// stays as it was.
void LibraryNaming::openFirstUnnamed() {
  model_.setFactsPaneShown(true);
  model_.setFactsPaneView(FactsPaneView::speakers);
  for (const auto& line : speakerLines())
    if (!std::holds_alternative<VoiceState::Confirmed>(line.state.value)) {
      selectSpeaker(line.id());
      return;
    }
}

// Confirmed turns and turns without a voice are not lit, and of several voices the first decides.
// A hovered voice overrides the rest: with A selected and B hovered, a turn of A goes dark and an
// unconfirmed turn of B lights up.
bool LibraryNaming::isLit(const DisplayLine::Turn& turn) const {
  if (std::holds_alternative<VoiceState::Confirmed>(turn.state.value) || turn.voiceIDs.empty()) return false;
  const base::UUID& first = turn.voiceIDs.front();
  if (hoveredVoice->has_value()) return **hoveredVoice == first;
  return *hoveredSpeaker == first || *selectedVoice == first;
}

// A hovered voice is matched as it is, while a selected voice is first widened to its speaker. If
// A is selected and shares a line with B, a label holding just B counts as selected too.
bool LibraryNaming::isSelectedSpeaker(const std::vector<base::UUID>& voices) {
  if (hoveredVoice->has_value()) return contains(voices, **hoveredVoice);
  if (!selectedVoice->has_value()) return false;
  const auto& speakers = speakerLines();
  auto line = std::find_if(speakers.begin(), speakers.end(),
                           [&](const SpeakerLine& speaker) { return contains(speaker.voiceIDs, **selectedVoice); });
  const auto selected = line != speakers.end() ? line->voiceIDs : speakerVoices(**selectedVoice);
  return std::any_of(voices.begin(), voices.end(), [&](const auto& id) { return contains(selected, id); });
}

}  // namespace tallowmere
