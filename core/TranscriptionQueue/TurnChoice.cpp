/*
 * Picks the record a queue turn works on, from a folder scan and three sets of ids to leave alone.
 * Both entry points walk the finished records through one helper and share the same two tests, so
 * they agree on what can be taken. When a scan has unread records, withUnreadLookedAt has to run
 * before from, which passes over a record without a state.
 */
#include "core/TranscriptionQueue/TurnChoice.hpp"

#include "core/Recordings/RecordingStore.hpp"

namespace tallowmere {

namespace {

// The scan's finished records, oldest first, until `visit` returns true.
template <typename Visit>
void finishedOldestFirst(const RecordingScan& scan, Visit&& visit) {
  // Walks backwards because the scan lists the newest recording first; another order there would
  // change which record is picked.
  for (auto found = scan.recordings.rbegin(); found != scan.recordings.rend(); ++found) {
    const auto* readable = found->readable();
    if (!readable || readable->details.state != RecordingDetails::State::finished) continue;
    if (visit(*readable)) return;
  }
}

}  // namespace

bool TurnChoice::wantsTranscript(const TranscriptionState& state) {
  auto* complete = std::get_if<TranscriptionState::Complete>(&state.value);
  // A transcript that exists but has gaps counts as still to be made.
  return complete && (!complete->transcript || complete->transcript->hasGaps());
}

bool TurnChoice::isToTranscribe(const TranscriptionState& state) {
  return std::holds_alternative<TranscriptionState::Waiting>(state.value) ||
         std::holds_alternative<TranscriptionState::InProgress>(state.value);
}

bool TurnChoice::takesItsTranscript(const RecordingDetails& details, const TranscriptionState& state) const {
  return !passedOver.contains(details.id) && wantsTranscript(state) && !transcriptFailures.contains(details.id);
}

bool TurnChoice::takesToTranscribe(const RecordingDetails& details, const TranscriptionState& state,
                                   const RecordingScan& scan) const {
  if (passedOver.contains(details.id) || !isToTranscribe(state) || untouchedFailures.contains(details.id)) return false;
  auto audio = scan.audioPresent.find(details.id);
  // A record with no entry counts as lacking its audio.
  if (audio == scan.audioPresent.end() || !audio->second) return false;
  // A recording stopped at its maximum is transcribed once the person asks for it.
  bool awaitsRequest = std::holds_alternative<TranscriptionState::Waiting>(state.value) &&
                       details.endReason == RecordingDetails::EndReason::maximum && !details.transcribeRequestedAt;
  // Only the waiting state is held back: a record already in progress is taken even if it ended at
  // the maximum without a request.
  return !awaitsRequest;
}

std::optional<TurnChoice::Pick> TurnChoice::from(const RecordingScan& scan) const {
  auto oldestTaken = [&](auto&& takes) {
    std::optional<Pick> pick;
    finishedOldestFirst(scan, [&](const FoundRecording::Readable& readable) {
      auto state = scan.states.find(readable.details.id);
      if (state == scan.states.end() || !takes(readable.details, state->second)) return false;
      auto older = scan.oldRecords.find(readable.details.id);
      pick = Pick{readable.details, readable.folder, state->second,
                  older == scan.oldRecords.end() ? std::nullopt : std::optional(older->second)};
      return true;
    });
    return pick;
  };
  // Two full passes, so a transcript to make wins over an older recording to transcribe.
  if (auto made =
          oldestTaken([&](const auto& details, const auto& state) { return takesItsTranscript(details, state); }))
    return made;
  return oldestTaken([&](const auto& details, const auto& state) { return takesToTranscribe(details, state, scan); });
}

RecordingScan TurnChoice::withUnreadLookedAt(RecordingScan scan, const RecordingStore& store) const {
  if (scan.unread.empty()) return scan;
  bool keptOneToTranscribe = false;
  // The visitor changes the scan while it is walked, which works because it never touches the
  // recordings list. Say A and B wait, C lacks its transcript and D is newest, all unread and
  // otherwise eligible: A is kept, B is read but stays unread, C is kept and ends the walk before
  // D. The pick is then C.
  finishedOldestFirst(scan, [&](const FoundRecording::Readable& readable) {
    const auto& id = readable.details.id;
    if (auto read = scan.states.find(id); read != scan.states.end()) {
      // A transcript to make comes before anything newer: nothing after it matters.
      return takesItsTranscript(readable.details, read->second);
    }
    if (!scan.unread.contains(id)) return false;
    auto state = store.stateOf(readable.folder, readable.details);
    const bool transcript = takesItsTranscript(readable.details, state);
    const bool transcribe = !keptOneToTranscribe && takesToTranscribe(readable.details, state, scan);
    if (!transcript && !transcribe) return false;  // its documents go with this step
    scan.unread.erase(id);
    if (auto saved = store.savedTranscriptOf(readable.folder)) scan.oldRecords.insert_or_assign(id, std::move(*saved));
    scan.states.insert_or_assign(id, std::move(state));
    keptOneToTranscribe = keptOneToTranscribe || transcribe;
    return transcript;
  });
  return scan;
}

}  // namespace tallowmere
