#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"

namespace tallowmere {

class TranscriptStore;

// What a whole-library export reads of the library: the record store's rows, access to record
// folders and the record transcripts. `StoreExportLibrary` answers over the running program;
// tests answer from fixtures. Callable from any thread.
class ExportLibrary {
 public:
  virtual ~ExportLibrary() = default;
  // The live records (no deletion time); empty when the read fails.
  virtual std::vector<RecordRow> records() = 0;
  // One record by id, also when it is marked deleted.
  virtual std::optional<RecordRow> record(const base::UUID& id) = 0;
  // The record's recording-file rows in the store's order; empty when the read fails.
  virtual std::vector<RecordingFileRow> recordingFiles(const base::UUID& recordID) = 0;
  virtual RecordingStore::FolderAccessHold holdAccess(const std::filesystem::path& folder) = 0;
  virtual const TranscriptStore& transcripts() const = 0;
};

}  // namespace tallowmere
