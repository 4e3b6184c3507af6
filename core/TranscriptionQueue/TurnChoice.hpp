#pragma once

#include <filesystem>
#include <optional>
#include <set>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Recordings/RecordingScan.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptionState.hpp"

namespace tallowmere {

class RecordingStore;

// Which record a turn of the transcription queue takes from a scan: among its finished records,
// oldest first, the first whose finished result still wants its transcript made, else the first
// to transcribe whose audio is all there and whose turn can come. The sets name the records the
// queue leaves alone for now.
struct TurnChoice {
  struct Pick {
    RecordingDetails details;
    std::filesystem::path folder;
    TranscriptionState state;
    std::optional<SavedTranscript> older;
    bool operator==(const Pick&) const = default;
  };

  // Let go in this run (being deleted) or held off by a merge that reads and moves them.
  std::set<base::UUID> passedOver;
  // Their transcript could not be written: they wait for a retry.
  std::set<base::UUID> transcriptFailures;
  // Their failure left the result as it was: a kick does not take them up again.
  std::set<base::UUID> untouchedFailures;

  static bool wantsTranscript(const TranscriptionState& state);
  static bool isToTranscribe(const TranscriptionState& state);

  // Chooses among the records whose documents the scan read (`RecordingScan::states`).
  std::optional<Pick> from(const RecordingScan& scan) const;
  // The scan with the records it left unread (`RecordingScan::unread`) read one at a time through
  // `store`, oldest first: only the oldest of those that would be taken, of each kind, keeps its
  // documents, so that the scan holds those of two records more at most and `from` takes what it
  // would take from a scan that had read them all.
  RecordingScan withUnreadLookedAt(RecordingScan scan, const RecordingStore& store) const;

  bool operator==(const TurnChoice&) const = default;

 private:
  bool takesItsTranscript(const RecordingDetails& details, const TranscriptionState& state) const;
  bool takesToTranscribe(const RecordingDetails& details, const TranscriptionState& state,
                         const RecordingScan& scan) const;
};

}  // namespace tallowmere
