#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Locked.hpp"
#include "base/UUID.hpp"
#include "core/SQLite/SQLCondition.hpp"
#include "core/Store/StorePart.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Store/Sync/SyncObjectState.hpp"

namespace marlowgate {
struct QueuedEvent;
}

namespace tallowmere {

struct RecordFileChange;
struct SyncBatch;

// The store's sync side: the sync cursor and object states, received pages, recording-file rows,
// held deletions, devices and usage events, and the deletion moments. Every statement runs on the
// store's queue through its connection, as the store's own do (`store.sync()`).
class StoreSync final : public StorePart {
 public:
  using StorePart::StorePart;

  struct Device {
    base::UUID id;
    std::string kind;
    std::string name;
    std::optional<marlowgate::Timestamp> firstSeenAt;
    std::optional<marlowgate::Timestamp> lastSeenAt;
    bool operator==(const Device&) const = default;
  };
  struct HeldDeletionCounts {
    std::int64_t waiting = 0;
    std::int64_t kept = 0;
    bool operator==(const HeldDeletionCounts&) const = default;
  };
  struct SyncCursor {
    std::optional<base::UUID> accountID;
    std::int64_t revision = 0;
    std::optional<marlowgate::Timestamp> lastSuccessAt;
    bool operator==(const SyncCursor&) const = default;
  };

  // ---- devices and usage events
  // Keeps the content-free part of a usage event: its name, time, installation, envelope and
  // properties. Its own id, its offset, the account, the platform and the vocabulary version are
  // not kept.
  void recordEvent(const marlowgate::QueuedEvent& event);
  std::vector<std::map<std::string, std::string>> storedEvents();
  Outcome touchDevice(const std::string& kind, const std::string& name, const marlowgate::Timestamp& moment);
  std::vector<Device> devices();

  // ---- held deletions
  bool holdDeletion(const base::UUID& recordID, std::int64_t revision, HeldDeletion::Reason reason,
                    const std::optional<base::UUID>& otherAccountID, const marlowgate::Timestamp& moment);
  Outcome keepHeldDeletion(const base::UUID& recordID, const marlowgate::Timestamp& moment);
  Outcome removeHeldDeletion(const base::UUID& recordID, const marlowgate::Timestamp& moment);
  std::vector<HeldDeletion> heldDeletions();
  std::optional<HeldDeletion> heldDeletion(const base::UUID& recordID);
  HeldDeletionCounts heldDeletionCounts();

  // ---- recording-file rows
  Outcome putRecordingFile(const RecordingFileRow& row, const marlowgate::Timestamp& moment);
  Outcome markPlayed(const base::UUID& fileID, const marlowgate::Timestamp& moment);
  Outcome forgetDownloadedCopies();
  std::vector<RecordingFileRow> recordingFiles(const base::UUID& recordID);
  std::optional<RecordingFileRow> recordingFile(const base::UUID& fileID);
  std::vector<RecordingFileRow> allRecordingFiles();
  // The same, with a failed read told apart from an empty table.
  SQLResult<std::vector<RecordingFileRow>> readAllRecordingFiles();
  std::vector<RecordingFileRow> downloadedFiles();
  std::int64_t recordingFilesVersion() const { return recordingFileWrites_.get(); }

  // ---- what this computer keeps of the service's word, so that starting again or an older answer
  // cannot undo it: the deletions the hourly limit counts (RecordStoreDeletionMoments.cpp)
  // The deletions the hourly limit counts, in milliseconds since 1970 UTC, oldest first.
  std::vector<std::int64_t> deletionMoments();
  Outcome setDeletionMoments(const std::vector<std::int64_t>& moments);

  // ---- the sync cursor and sync-object rows
  SyncCursor syncCursor();
  Outcome beginSync(const base::UUID& accountID);
  Outcome setSyncRevision(std::int64_t revision);
  Outcome resetSyncRevision();
  Outcome setSyncSucceeded(const marlowgate::Timestamp& time);
  std::vector<SyncObjectState> syncObjects();
  std::optional<SyncObjectState> syncObject(SyncObjectKind kind, const base::UUID& objectID);
  Outcome putSyncObject(const SyncObjectState& state, const marlowgate::Timestamp& writeTime);
  // The states of the objects of these keys (`SyncObjectState::key`) that have one, in one read.
  SQLResult<std::vector<SyncObjectState>> readSyncObjectsOf(const std::vector<std::string>& keys);
  // A page of received rows in one transaction: every state and recording-file row, then
  // `applyFile` for every file (the files are left out without it), then the cursor, never backwards. A failure
  // anywhere leaves none of it. `transactSyncBatch` is the same for code already on the queue.
  using SyncBatchFile = std::function<SQLResult<bool>(SQLiteConnection&, const RecordFileChange&)>;
  Outcome writeSyncBatch(const SyncBatch& batch, const marlowgate::Timestamp& writeTime,
                         const SyncBatchFile& applyFile = {});
  Outcome transactSyncBatch(const SyncBatch& batch, const marlowgate::Timestamp& writeTime,
                            const SyncBatchFile& applyFile);
  // The states carrying one last code, e.g. the changes passed over while their record was held.
  SQLResult<std::vector<SyncObjectState>> readSyncObjectsMarked(const std::string& lastCode);
  // How far the file has been written: rows changed and commits made through this store, and
  // commits by any other connection to the same file. Equal marks mean nothing was written in
  // between, so a reader may keep what it read at the first; a mark taken before a read never
  // hides a write made after it.
  struct WriteMark {
    std::int64_t own = 0;
    std::int64_t others = 0;
    bool operator==(const WriteMark&) const = default;
  };
  WriteMark writeMark();
  // The reads a sync pass rests on answer a failure rather than an empty table, so that a failed
  // read never passes for "nothing held" or "nothing sent yet".
  SQLResult<std::vector<SyncObjectState>> readAllSyncObjects();
  SQLResult<std::vector<HeldDeletion>> readHeldDeletions();
  SQLResult<std::vector<RecordRow>> readRecordsForSync(bool withDeleted);

 private:
  // One recording-file row written inside a transaction already open (RecordStoreRecordingFiles.cpp).
  [[nodiscard]] SQLResult<void> upsertRecordingFile(SQLiteConnection& db, const RecordingFileRow& row,
                                                    const marlowgate::Timestamp& moment);
  SQLResult<std::vector<HeldDeletion>> readHolds(SQLiteConnection& db, SQLCondition where,
                                                 const std::vector<SQLValue>& values);
  std::vector<RecordingFileRow> readRecordingFiles(SQLiteConnection& db, SQLCondition where,
                                                   const std::vector<SQLValue>& values);
  SQLResult<std::vector<RecordingFileRow>> tryReadRecordingFiles(SQLiteConnection& db, SQLCondition where,
                                                                 const std::vector<SQLValue>& values);
  SQLResult<std::vector<SyncObjectState>> readSyncObjects(SQLiteConnection& db, SQLCondition where,
                                                          const std::vector<SQLValue>& values);

  base::Locked<std::int64_t> recordingFileWrites_;
  base::Locked<bool> eventWriteFailed_;
};

}  // namespace tallowmere
