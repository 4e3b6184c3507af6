// The speakers of the open record, what speaks for their names, and the facts pane's settings.
#include <algorithm>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Naming/SpeakerEvidence.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

namespace {

bool contains(const std::vector<base::UUID>& list, const base::UUID& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// Rebuilds the speaker lines and their colour places only when the key differs: the open record,
// the version of its lines, the transcript's update time or the user's name. Something new that
// the lines depend on has to join the key, or stale lines stay in use.
void LibraryModel::keepSpeakers() {
  SpeakersKey key{open() ? std::optional(open()->id) : std::nullopt, *linesVersion,
                  naming_ ? std::optional(naming_->transcript.updatedAt) : std::nullopt, settings().userName()};
  if (speakersKept_ && speakersKept_->key == key) return;
  // Both results are worked out before the next statement moves the key and the lines away.
  auto lines = SpeakerLines::make(context(), shownLines(), key.user);
  auto places = SpeakerLines::places(lines, context());
  speakersKept_ = SpeakersKept{std::move(key), std::move(lines), std::move(places)};
}

// The reference points into speakersKept_, which a later rebuild replaces, so it must not be held
// across a change to the record, its lines or the user's name.
const std::vector<SpeakerLine>& LibraryModel::speakerLines() {
  keepSpeakers();
  return speakersKept_->lines;
}

const std::map<base::UUID, std::int64_t>& LibraryModel::colourPlaces() {
  keepSpeakers();
  return speakersKept_->places;
}

std::vector<VoiceLine> LibraryModel::voiceLines(const SpeakerLine& line) const {
  return SpeakerLines::voiceLines(context(), line, shownLines());
}

std::optional<SpeakerEvidence> LibraryModel::evidence(const base::UUID& voiceID) {
  return SpeakerEvidenceOf::evidence(context(), voiceID, speakerLines(), shownLines());
}

std::vector<MovePerson> LibraryModel::people(const base::UUID& voiceID) const {
  return SpeakerEvidenceOf::people(context(), voiceID, settings().userName(), app_->collationLocale());
}

std::vector<MarkLanding::Unlanded> LibraryModel::unlandedMoments() const {
  return naming_ && naming_->landing ? naming_->landing->unlanded : std::vector<MarkLanding::Unlanded>{};
}

// A name given to the voice wins, then the mark that it is no participant. A voice with neither
// choice, or a record without naming context, gets the numbered label.
std::string LibraryModel::label(const base::UUID& voiceID) const {
  if (naming_) {
    const auto choice = naming_->transcript.choice(voiceID);
    if (auto* named = std::get_if<Transcript::Choice::Named>(&choice.value)) return named->name;
    if (std::holds_alternative<Transcript::Choice::NotParticipant>(choice.value))
      return speakerWords(SpeakerLabel{SpeakerLabel::NotParticipant{}});
  }
  return speakerWords(SpeakerLabel{SpeakerLabel::Unnamed{number(voiceID)}});
}

// Gathers the turns of the whole speaker, not just of the voice asked for: if a speaker line joins
// voices A and B, asking for A also returns B's turns. A voice found in no line stands alone if it
// is the user's, and otherwise goes through speakerVoices.
std::vector<LibraryModel::IndexedTurn> LibraryModel::turnLines(const base::UUID& voiceID) {
  const auto& speakers = speakerLines();
  auto line = std::find_if(speakers.begin(), speakers.end(),
                           [&](const SpeakerLine& speaker) { return contains(speaker.voiceIDs, voiceID); });
  const std::vector<base::UUID> voices = line != speakers.end() ? line->voiceIDs
                                         : isUserVoice(voiceID)  ? std::vector<base::UUID>{voiceID}
                                                                 : speakerVoices(voiceID);
  std::vector<IndexedTurn> turns;
  // A turn with several matching voices is added once, since any_of stops at the first match.
  for (const auto& shown : shownLines())
    if (const auto* turn = shown.turn())
      if (std::any_of(turn->voiceIDs.begin(), turn->voiceIDs.end(), [&](const auto& id) { return contains(voices, id); }))
        turns.push_back({shown.index, *turn});
  return turns;
}

// The pane is shown and switched to the speakers before the search, so it opens even when every
// speaker is confirmed and none gets selected.
void LibraryModel::openFirstUnnamed() {
  setFactsPaneShown(true);
  setFactsPaneView(FactsPaneView::speakers);
  for (const auto& line : speakerLines())
    if (!std::holds_alternative<VoiceState::Confirmed>(line.state.value)) {
      selectSpeaker(line.id());
      return;
    }
}

// A turn is judged by its first voice alone. Confirmed turns and turns without voices are not lit.
bool LibraryModel::isLit(const DisplayLine::Turn& turn) const {
  if (std::holds_alternative<VoiceState::Confirmed>(turn.state.value) || turn.voiceIDs.empty()) return false;
  const base::UUID& first = turn.voiceIDs.front();
  // While a voice is hovered it alone decides, and the hovered speaker and the selection are
  // ignored.
  if (hoveredVoice->has_value()) return **hoveredVoice == first;
  return *hoveredSpeaker == first || *selectedVoice == first;
}

// A hovered voice is looked up as it is, while a selected voice is first widened to the other
// voices of its speaker. Any overlap with the given voices then counts.
bool LibraryModel::isSelectedSpeaker(const std::vector<base::UUID>& voices) {
  if (hoveredVoice->has_value()) return contains(voices, **hoveredVoice);
  if (!selectedVoice->has_value()) return false;
  const auto& speakers = speakerLines();
  auto line = std::find_if(speakers.begin(), speakers.end(),
                           [&](const SpeakerLine& speaker) { return contains(speaker.voiceIDs, **selectedVoice); });
  // This is a copy, so it does not depend on the kept speaker lines after this point.
  const auto selected = line != speakers.end() ? line->voiceIDs : speakerVoices(**selectedVoice);
  return std::any_of(voices.begin(), voices.end(), [&](const auto& id) { return contains(selected, id); });
}

void LibraryModel::setFactsPaneShown(bool shown) {
  // The setting is written only if set returns true, and the same holds for the other two panes
  // below.
  if (factsPaneShown.set(shown)) settings().setFactsPaneShown(shown);
}

void LibraryModel::setFactsPaneView(FactsPaneView view) {
  if (factsPaneView.set(view)) settings().setFactsPaneView(view);
}

void LibraryModel::setVideoPaneHidden(bool hidden) {
  if (!videoPaneHidden.set(hidden)) return;
  settings().setVideoPaneHidden(hidden);
  // The event takes whether the pane is shown, so the flag is turned round: hiding the pane
  // records false.
  app_->environment().record(TallowmereEvent::videoPaneToggled(!hidden));
}

std::optional<LibraryModel::Path> LibraryModel::screenFile() {
  if (!open() || !open()->hasVideo()) return std::nullopt;
  return recordingFile("screen.mp4", open()->id, open()->folder);
}

std::optional<LibraryModel::Path> LibraryModel::cameraFile() {
  if (!open() || !open()->hasCameraVideo()) return std::nullopt;
  return recordingFile("camera.mp4", open()->id, open()->folder);
}

}  // namespace tallowmere
