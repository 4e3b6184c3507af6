#pragma once

#include <functional>
#include <memory>

#include "core/Export/ExportLibrary.hpp"

namespace tallowmere {

class RecordStore;

// The library as the running program has it: the record store's rows, folder access through the
// recording store's holds, and the program's transcript store.
class StoreExportLibrary final : public ExportLibrary {
 public:
  using HoldAccess = std::function<RecordingStore::FolderAccessHold(const std::filesystem::path&)>;
  StoreExportLibrary(std::shared_ptr<RecordStore> store, HoldAccess holdAccess,
                     std::shared_ptr<const TranscriptStore> transcripts);

  std::vector<RecordRow> records() override;
  std::optional<RecordRow> record(const base::UUID& id) override;
  std::vector<RecordingFileRow> recordingFiles(const base::UUID& recordID) override;
  RecordingStore::FolderAccessHold holdAccess(const std::filesystem::path& folder) override;
  const TranscriptStore& transcripts() const override { return *transcripts_; }

 private:
  std::shared_ptr<RecordStore> store_;
  HoldAccess holdAccess_;
  std::shared_ptr<const TranscriptStore> transcripts_;
};

}  // namespace tallowmere
