/*
 * Answers the reads of a whole-library export by passing each one on to the record store, its sync
 * part or the folder-access function given at construction. It keeps no rows itself, so two calls
 * can differ when the store changes in between.
 */
#include "core/Export/StoreExportLibrary.hpp"

#include <utility>

#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere {

StoreExportLibrary::StoreExportLibrary(std::shared_ptr<RecordStore> store, HoldAccess holdAccess,
                                       std::shared_ptr<const TranscriptStore> transcripts)
    : store_(std::move(store)), holdAccess_(std::move(holdAccess)), transcripts_(std::move(transcripts)) {}

std::vector<RecordRow> StoreExportLibrary::records() { return store_->records(); }

std::optional<RecordRow> StoreExportLibrary::record(const base::UUID& id) { return store_->record(id); }

std::vector<RecordingFileRow> StoreExportLibrary::recordingFiles(const base::UUID& recordID) {
  return store_->sync().recordingFiles(recordID);
}

RecordingStore::FolderAccessHold StoreExportLibrary::holdAccess(const std::filesystem::path& folder) {
  // `holdAccess_` must hold a function: calling an empty `std::function` throws.
  return holdAccess_(folder);
}

}  // namespace tallowmere
