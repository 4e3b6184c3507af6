#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Store/Folders/RecordFileChange.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Store/Sync/SyncObjectState.hpp"

namespace tallowmere {

// What one page of received sync rows leaves in the store, written in one transaction: the
// objects' states, the recording files' rows, the record files written for them (applied to
// their rows) and the cursor.
// A failure anywhere in it leaves none of it, so a state never names a file whose row was not
// brought up to date, and the cursor never passes a row whose state was not stored.
struct SyncBatch {
  std::vector<SyncObjectState> states;                // in order; a later state of the same object wins
  std::vector<RecordFileChange> files;                // applied after the states, in order
  std::optional<std::int64_t> revision;               // the cursor, never moved backwards
  std::vector<RecordingFileRow> recordingFiles = {};  // written with the states, in order

  bool empty() const { return states.empty() && recordingFiles.empty() && files.empty() && !revision; }
};

}  // namespace tallowmere
