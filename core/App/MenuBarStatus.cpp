/*
 * Picks the status icon by precedence, returning at the first state that applies.
 */
#include "core/App/MenuBarStatus.hpp"

#include "core/Formatting/ElapsedClock.hpp"

namespace tallowmere {

MenuBarStatus MenuBarStatus::of(const RecordingActivity& recording, int voicesToName, bool isTranscribing) {
  switch (recording.kind) {
    case RecordingActivity::Kind::recording:
      return {StatusIcon::recording, ElapsedClock::menuBar(recording.elapsed)};
    case RecordingActivity::Kind::paused:
      return {StatusIcon::paused, std::nullopt};
    case RecordingActivity::Kind::none:
      // Only without a recording do the other two arguments matter: 2 voices while transcribing
      // gives `needsNames`.
      break;
  }
  if (voicesToName > 0) return {StatusIcon::needsNames, std::nullopt};
  if (isTranscribing) return {StatusIcon::transcribing, std::nullopt};
  return {StatusIcon::idle, std::nullopt};
}

}  // namespace tallowmere
