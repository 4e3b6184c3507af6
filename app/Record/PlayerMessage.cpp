/*
 * Picks the single sentence the player bar shows, by asking the library model a fixed series of
 * questions and stopping at the first that has an answer. `of` puts news about the audio ahead of
 * the selected speaker, and the selected speaker ahead of whoever is speaking. The functions keep
 * nothing between calls, so a caller sees a change in the model only by calling again.
 */
#include "app/Record/PlayerMessage.hpp"

#include <algorithm>

#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/RecordingPlace.hpp"
#include "core/Library/RecordingPlaceLine.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::PlayerMessage {

using A = L10n::Argument;

// Looks for the current turn's id among the shown lines. The search ends at the first line with
// that id, even when the line turns out not to be a turn.
std::optional<std::string> speaking(const LibraryModel& library) {
  const auto current = library.lines().currentTurn();
  if (!current) return std::nullopt;
  for (const auto& line : library.lines().shownLines()) {
    if (line.id() != *current) continue;
    if (const auto* turn = line.turn()) return library.naming().speakerWords(turn->speaker);
    return std::nullopt;
  }
  return std::nullopt;
}

// A speaker line can hold several voices, so the voice is looked up inside each line's list and
// the first line that holds it supplies the words.
std::optional<std::string> selectionLine(LibraryModel& library, const L10n::Strings& strings,
                                         const std::optional<base::UUID>& voice) {
  if (!voice) return std::nullopt;
  for (const auto& line : library.naming().speakerLines()) {
    if (std::find(line.voiceIDs.begin(), line.voiceIDs.end(), *voice) == line.voiceIDs.end()) continue;
    if (std::holds_alternative<SpeakerLabel::NotParticipant>(line.label.value))
      return strings.words(L10n::playerShowingSetAside);
    return strings.fill(L10n::playerShowingFormat, {A::text("name", library.naming().speakerWords(line.label))});
  }
  return std::nullopt;
}

bool stillOnMaker(LibraryModel& library) {
  const auto place = library.openRecord().recordingPlace(SyncObjectKind::audio);
  return place && std::holds_alternative<RecordingPlace::StillOnMaker>(place->value);
}

// A place that is not known counts as here, so a failure is still reported then; a failure while
// the place is `Downloading` or `StillOnMaker` gives false.
bool failedHere(LibraryModel& library) {
  if (library.app().player().state() != LibraryPlayer::State::failed) return false;
  const auto place = library.openRecord().recordingPlace(SyncObjectKind::audio);
  return !place || std::holds_alternative<RecordingPlace::Downloaded>(place->value);
}

namespace {

// The bytes of the audio fetched so far and of all of it, while a play waits for them.
std::optional<RecordingPlace::Downloading> fetchingToPlay(LibraryModel& library) {
  // Both signs are needed: a play that waits and a place that says `Downloading`. With only one of
  // them, `of` moves on to its later cases.
  if (!library.openRecord().playWhenFetched.get()) return std::nullopt;
  const auto place = library.openRecord().recordingPlace(SyncObjectKind::audio);
  const auto* downloading = place ? std::get_if<RecordingPlace::Downloading>(&place->value) : nullptr;
  if (!downloading) return std::nullopt;
  // Returned as a copy, because the pointer leads into the local `place`.
  return *downloading;
}

}  // namespace

std::optional<Message> of(LibraryModel& library, const L10n::Strings& strings) {
  if (const auto fetching = fetchingToPlay(library)) {
    const auto& locale = strings.locale();
    return Message{
        Message::Kind::fetching,
        strings.fill(L10n::playerStartingFormat, {A::text("done", DisplayFormats::bytes(fetching->done, locale)),
                                                  A::text("total", DisplayFormats::bytes(fetching->of, locale))}),
        RecordingPlaceLine::downloaded(fetching->done, fetching->of)};
  }
  if (library.openRecord().playFetchStopped.get())
    return Message{Message::Kind::fetchStopped, strings.words(L10n::playerFetchStopped)};
  if (stillOnMaker(library)) return Message{Message::Kind::stillOnMaker, strings.words(L10n::recordingStillOnMaker)};
  if (auto showing = selectionLine(library, strings, library.naming().selectedVoice.get()))
    return Message{Message::Kind::showing, std::move(*showing)};
  // From here on the words follow the playhead, so a paused record gets none. A selection has
  // already returned above, playing or not.
  if (!library.app().player().isPlaying()) return std::nullopt;
  if (auto speaker = speaking(library))
    return Message{Message::Kind::speaking, strings.fill(L10n::playerSpeakingFormat, {A::text("name", *speaker)})};
  return std::nullopt;
}

}  // namespace tallowmere::app::PlayerMessage
