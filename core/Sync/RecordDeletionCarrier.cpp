/*
 * Carries a deletion out in steps that build on each other: unsent documents are copied first, the
 * folder moves next, and the store is written last. carryOut returns an error when a copy cannot
 * be written, but a plain result with carried false when the Trash refuses, so callers have to
 * check both. markDeleted belongs to the last step and also runs alone when there is no folder to
 * move.
 */
#include "core/Sync/RecordDeletionCarrier.hpp"

#include "base/Files.hpp"
#include "core/Formats/FileHead.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncObjectKind.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

RecordDeletionCarrier::RecordDeletionCarrier(std::shared_ptr<RecordStore> store, std::shared_ptr<Trash> trash,
                                             std::shared_ptr<marlowgate::Log> log, base::UUID deviceID,
                                             std::shared_ptr<const base::Clock> clock)
    : store_(std::move(store)),
      trash_(std::move(trash)),
      log_(std::move(log)),
      deviceID_(deviceID),
      clock_(std::move(clock)) {}

void RecordDeletionCarrier::markDeleted(const base::UUID& recordID, std::int64_t revision,
                                        const std::optional<std::string>& updatedAt) {
  // Revision 0, which moveToTrash in HeldDeletionAnswers.cpp passes for a hold without a positive
  // revision, leaves the details state as it was; the recording files below are marked either way.
  if (revision >= 1)
    (void)store_->sync().putSyncObject(
        {SyncObjectKind::details, recordID, recordID, updatedAt, revision, std::nullopt, std::nullopt, true},
        marlowgate::Timestamp::inLocalZone(clock_->now()));
  // Recording files that were only ever on the service are deleted with the record; this
  // computer's own files go with its folder.
  for (auto file : store_->sync().recordingFiles(recordID)) {
    if (file.isDeleted || file.isOwn()) continue;
    file.isDeleted = true;
    (void)store_->sync().putRecordingFile(file, marlowgate::Timestamp::inLocalZone(clock_->now()));
  }
}

SyncResult<RecordDeletionCarrier::Result> RecordDeletionCarrier::carryOut(const base::UUID& recordID,
                                                                          std::int64_t revision,
                                                                          const std::optional<std::string>& updatedAt) {
  auto row = store_->record(recordID);
  // With no present record there is nothing to copy or move, so the deletion counts as carried,
  // with trashed false.
  if (!row || row->deletedAt || row->availability != RecordRow::Availability::present) {
    markDeleted(recordID, revision, updatedAt);
    return Result{true, false, 0};
  }
  Result result;
  const auto folder = row->folder();
  for (auto kind : {SyncObjectKind::details, SyncObjectKind::transcript}) {
    const auto name = kind == SyncObjectKind::details ? std::string("details") : std::string("record-transcript");
    auto bytes = base::files::readFile(folder / (name + ".json"));
    if (!bytes) continue;
    auto head = FileHead::parse(*bytes);
    if (!head) continue;
    auto state = store_->sync().syncObject(kind, recordID);
    // The file still has the update time that was last sent, so it holds no unsent change and
    // needs no copy.
    if (state && state->sentUpdatedAt == head->updatedAt) continue;
    // Details without a sync state are not copied, while a transcript without one is.
    if (kind == SyncObjectKind::details && !state) continue;
    auto kept = SyncFileWrites::writeConflictCopy(*bytes, folder, name, deviceID_, clock_->now(), *log_);
    // Leaving here keeps the folder out of the Trash while a change in it has no copy.
    if (!kept) return std::unexpected(kept.error());
    ++result.conflictsKept;
    log_->error(LogCategories::cloudSync, ErrorCode::syncConflictKept);
  }
  if (!trash_->trash(folder)) {
    log_->error(LogCategories::storage, ErrorCode::storageDeleteFailed);
    return result;
  }
  result.trashed = true;
  markDeleted(recordID, revision, updatedAt);
  (void)store_->edits().tombstone(recordID, marlowgate::Timestamp::inLocalZone(clock_->now()));
  result.carried = true;
  return result;
}

}  // namespace tallowmere
