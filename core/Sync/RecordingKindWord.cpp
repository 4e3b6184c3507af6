/*
 * Pairs the three recording kinds one to one; for a kind without a word, `send` records no usage
 * event.
 */
#include "core/Sync/RecordingKindWord.hpp"

namespace tallowmere {

std::optional<usage::RecordingKind> recordingKindWord(SyncObjectKind kind) {
  switch (kind) {
    case SyncObjectKind::audio:
      return usage::RecordingKind::audio;
    case SyncObjectKind::screen:
      return usage::RecordingKind::screen;
    case SyncObjectKind::camera:
      return usage::RecordingKind::camera;
    default:
      return std::nullopt;
  }
}

}  // namespace tallowmere
