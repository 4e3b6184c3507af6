#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Clock.hpp"
#include "base/Locked.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/SQLite/SQLCondition.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Edits/MergeMemento.hpp"
#include "core/Store/Edits/RecordEdit.hpp"
#include "core/Store/Folders/HoldOffs.hpp"
#include "core/Store/People/PeopleActOutcome.hpp"
#include "core/Store/RecordStoreCounts.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"
#include "core/Store/Rows/ImageRow.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Rows/SeriesRow.hpp"
#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"
#include "core/Store/Shares/PartnersSeen.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/RecordReceived.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Store/Shares/SharingCounts.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Store/StoredEvent.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Store/Sync/SyncObjectState.hpp"

namespace tallowmere {

struct RecordFileChange;
struct SyncBatch;

// The library's index: one SQLite file mirroring the recording folders, which stay the truth.
// One connection, one serial queue ("app.tallowmere.record-store") that runs every statement,
// every transaction, every publish and every handler. The waiting operations below may be called
// from any thread but the queue itself (a handler calling one would wait for itself: that aborts).
class RecordStore final {
 public:
  enum class Outcome { done, failed };
  using Edit = RecordEdit;
  enum class RebuildReason { unreadable, upgradeFailed };

  struct Ready {
    std::shared_ptr<RecordStore> store;
  };
  struct Rebuilt {
    std::shared_ptr<RecordStore> store;
    RebuildReason reason;
  };
  // The file was written by a newer version of the program; it is left untouched.
  struct NewerVersion {};
  // The file could not be used for a reason that may pass (busy, out of memory, an I/O error, no
  // permission), or a rebuilt store could not be made. Nothing was set aside or replaced; the
  // caller may try again later. `status` is SQLite's result code, or -1.
  struct Unavailable {
    int status = -1;
  };
  using Opening = std::variant<Ready, Rebuilt, NewerVersion, Unavailable>;

  // A transaction body: answers whether the change must be published, or a failure.
  using Body = std::function<SQLResult<bool>(SQLiteConnection&)>;
  using ChangeHandler = std::function<void(const RecordStoreSnapshot&)>;
  using EditHandler = std::function<void(const base::UUID&, Edit)>;
  using HoldReleasedHandler = std::function<void()>;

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

  // ---- opening (runs on the caller's thread, before the store exists; never throws)
  static Opening open(const std::filesystem::path& at, const base::UUID& deviceID, std::shared_ptr<StoreLog> log,
                      std::shared_ptr<const base::Clock> clock,
                      const std::vector<RecordStoreSchema::UpgradeStep>& steps = RecordStoreSchema::steps(),
                      std::int32_t currentVersion = RecordStoreSchema::currentVersion);
  static std::filesystem::path keptCopyURL(const std::filesystem::path& store, std::int32_t version);
  static std::filesystem::path setAsideURL(const std::filesystem::path& store, RebuildReason reason,
                                           base::Clock::WallTime moment);
  static std::int64_t filesSetAside(const std::filesystem::path& beside);
  [[nodiscard]] static SQLResult<void> stampVersion(std::int32_t version, const std::filesystem::path& file);

  // ---- the file's size (RecordStoreCompaction.cpp)
  // Free pages worth handing back: at least a quarter of the file, and 16 MiB. An upgrade that
  // drops a table (a 2 GB library's old index) or a library mostly deleted leaves that much;
  // everyday writes reuse their free pages and never do.
  static constexpr std::int64_t compactionFloorBytes = std::int64_t{16} << 20;
  static bool isWorthCompacting(std::int64_t freePages, std::int64_t pages, std::int64_t pageSize);
  // Rewrites the file without its free pages when that is worth it; answers whether it did. It
  // holds the queue while it writes the whole file (seconds for a large library), so an opened
  // store does it on its own `compactionDelay` after opening, once the launch's reads and
  // reconciliation are behind it, rather than when someone waits for it.
  bool compactIfWorthIt();
  static constexpr std::chrono::seconds compactionDelay{60};
  // On the queue: hands back the cached pages of the file that no statement holds, and the memory
  // they took to the system. A run that wrote a whole library (the first launch's adoption) fills
  // the cache with pages nothing reads again soon; searches fill it again with the pages they want.
  void releaseCachedPages();
  // Queues `releaseCachedPages` after the work queued so far. A launch over a filled store reads
  // every row for the first snapshot and again for its reconciliation: pages searches rarely want.
  void releaseCachedPagesLater();
  // On the queue: queues one rewrite of the whole file after the work queued so far. A run that
  // adopted a library wrote it latest record first, each record's lines below the last one's,
  // which leaves the lines' pages about four fifths full; the rewrite packs them (a fifth of a
  // large library's file) and holds the queue meanwhile, about two seconds for 1,000 records.
  void packLater();

  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  const std::filesystem::path& url() const { return url_; }
  bool wasCreated() const { return wasCreated_; }
  const base::UUID& deviceID() const { return deviceID_; }

  // ---- writing and publishing
  Outcome write(const Body& body);
  // The same, for code already on the queue.
  Outcome transact(const Body& body);
  // On the queue: reads a snapshot and hands it to every change handler.
  void publish();
  RecordStoreSnapshot snapshot();
  void waitForWrites();

  void onChange(ChangeHandler handler);
  void onEdit(EditHandler handler);
  void onHoldReleased(HoldReleasedHandler handler);
  // On the queue: calls the edit handler, if any, outside the lock.
  void raiseEdit(const base::UUID& recordID, Edit edit);
  void raiseHoldReleased();

  // ---- the row accessors; an empty answer when the read fails
  std::vector<RecordRow> records();
  std::vector<RecordRow> allRecords();
  std::optional<RecordRow> record(const base::UUID& id);
  std::vector<RecordRow> records(RecordRow::CopyState copyState);
  std::vector<PersonRow> people();
  std::vector<PersonRow> allPeople();
  std::vector<RecordPersonLink> links(const base::UUID& recordID);
  std::vector<RecordPersonLink> allLinks();
  std::vector<ImageRow> images(const base::UUID& recordID);

  // ---- the full-text index and search (RecordStoreSearch.cpp)
  using IndexTurn = RecordStoreIndex::Turn;
  // Lines said in live records matching every word of `text`, latest recording first; bounded.
  std::vector<SearchHit> search(const std::string& text, std::int64_t limit = RecordStoreSearch::hitLimit);
  // Each live record with a line matching every word of `text`, once with its last such line,
  // latest recording first; however many lines match.
  std::vector<SearchHit> searchRecords(const std::string& text);
  // Replaces a record's entries in a transaction of its own; publishes nothing.
  Outcome indexTranscript(const base::UUID& recordID, const std::vector<IndexTurn>& entries,
                          const marlowgate::Timestamp& transcriptUpdatedAt);
  // Live records whose entries are missing or older than their transcript, in list order.
  std::vector<RecordRow> recordsNeedingIndex();

  // ---- folder stamps (RecordStoreFolderStamps.cpp)
  // The stamps of the folders whose documents the store holds all that is drawn from them: live,
  // present records that are transcribed or named, indexed from their transcript, not waiting on a
  // user-name rewrite and, while Markdown copies are on, with a copy state. A scan passes over
  // the transcript documents of these folders while their stamp holds.
  std::map<base::UUID, std::string> settledFolderStamps(bool markdownCopyOn);
  // Inside the caller's transaction: the stamp of the folder a record was just filled from.
  [[nodiscard]] static SQLResult<void> keepFolderStamp(SQLiteConnection& db, const base::UUID& recordID,
                                                       const std::string& stamp);

  // For work that belongs on the store queue (reconciliation): `async` returns at once, `sync`
  // waits and must not be called from the queue.
  void async(std::function<void()> work);
  void sync(const std::function<void()>& work);

  // ---- the rebuilt notice
  std::optional<RecordStoreSnapshot::Notice> notice();
  Outcome clearNotice();

  // ---- diagnostics
  RecordStoreCounts counts();
  std::map<std::string, std::vector<std::string>> tableColumns();

  // ---- devices and usage events
  void recordEvent(const StoredEvent& event);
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

  // ---- shares and the sharing revision
  std::optional<ShareRow> share(const base::UUID& shareID);
  std::vector<ShareRow> shares(const base::UUID& recordID);
  std::vector<ShareRow> allShares();
  Outcome putShare(const ShareRow& row, const marlowgate::Timestamp& writeTime);
  Outcome setProvedAccount(const base::UUID& accountID, const base::UUID& shareID,
                           const marlowgate::Timestamp& writeTime);
  Outcome leaveWithThem(const base::UUID& shareID, const marlowgate::Timestamp& writeTime);
  std::int64_t sharingRevision() const { return sharingWrites_.get(); }

  // ---- people sharing columns, received records, sharing counts
  std::optional<PersonSharing> sharing(const base::UUID& personID);
  std::vector<std::pair<base::UUID, PersonSharing>> peopleSharing();
  Outcome setSharing(const std::optional<PersonSharing>& sharing, const base::UUID& personID,
                     const marlowgate::Timestamp& writeTime);
  std::optional<RecordReceived> received(const base::UUID& recordID);
  std::vector<std::pair<base::UUID, base::UUID>> recordsReceivedOngoing();
  std::optional<base::UUID> recordForShare(const base::UUID& shareID);
  std::map<base::UUID, std::string> receivedNames();
  Outcome setReceived(const RecordReceived& received, const base::UUID& recordID,
                      const std::optional<std::string>& name);
  // On the queue, inside the caller's transaction: copies a details file's received block.
  [[nodiscard]] SQLResult<void> syncReceived(const base::UUID& recordID, const std::optional<RecordReceived>& block,
                                             SQLiteConnection& db);
  bool isKeptBackFromSharing(const base::UUID& recordID);
  Outcome setKeptBackFromSharing(bool keptBack, const base::UUID& recordID);
  SharingCounts sharingCounts();

  // ---- what this computer keeps of the service's word, so that starting again or an older answer
  // cannot undo it (RecordStoreDeletionMoments.cpp, RecordStorePartnersSeen.cpp)
  // The deletions the hourly limit counts, in milliseconds since 1970 UTC, oldest first.
  std::vector<std::int64_t> deletionMoments();
  Outcome setDeletionMoments(const std::vector<std::int64_t>& moments);
  // The newest partners file of the account seen here; none before the first.
  std::optional<PartnersSeen> partnersSeen(const base::UUID& accountID);
  // Kept only when newer than the one kept, or the first; never backwards.
  Outcome notePartnersSeen(const base::UUID& accountID, const PartnersSeen& seen);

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
  // `applyFile` for every file (the files are left out without it), then the cursor, never backwards. A failure anywhere leaves
  // none of it. `transactSyncBatch` is the same for code already on the queue.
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

  // ---- hold-offs: records whose files other work rewrites, kept out of reconciliation
  // Waits for the queue, so every reconciliation run after it sees the hold.
  void holdOff(const std::vector<base::UUID>& ids);
  // Returns at once; the release runs on the queue and calls the hold-released handler when a
  // record passed over while held is free again. Every hold is matched by one release.
  void releaseHoldOff(const std::vector<base::UUID>& ids);
  // Read by a scan when it begins, from any thread.
  std::int64_t holdCount() const;
  // The bookkeeping itself, for code on the queue; hold its mutex for one step only.
  base::Locked<HoldOffs>& holdOffs() { return holdOffs_; }

  // ---- people and single links, each in a transaction of its own
  // Publishes whenever it answers a person, found or made; nothing for a name of whitespace.
  std::optional<PersonRow> findOrMakePerson(std::string_view name, const marlowgate::Timestamp& moment);
  Outcome link(const base::UUID& personID, const base::UUID& recordID, RecordPersonLink::Role role,
               const std::optional<base::UUID>& attendeeID, const std::optional<base::UUID>& voiceID,
               const marlowgate::Timestamp& moment);
  // Without a voice id every live link of the record, person and role goes.
  Outcome unlink(const base::UUID& personID, const base::UUID& recordID, RecordPersonLink::Role role,
                 const std::optional<base::UUID>& voiceID, const marlowgate::Timestamp& moment);

  // ---- the user's name: records whose files still name the user by an old name are marked
  Outcome renameUser(const std::string& name, const marlowgate::Timestamp& moment);
  Outcome markUserNameStale(const marlowgate::Timestamp& moment);
  std::vector<base::UUID> userNameStaleRecords();
  std::int64_t userNameStaleCount();
  Outcome clearUserNameStale(const base::UUID& recordID, const marlowgate::Timestamp& moment);
  struct UserLinks {
    PersonRow user;
    std::vector<RecordPersonLink> links;
    bool operator==(const UserLinks&) const = default;
  };
  std::optional<UserLinks> userLinks(const base::UUID& recordID);

  // ---- people acts across the library, with undo. Each act checks, saves what it changes,
  // holds the records whose files the caller rewrites, and changes the rows, in one transaction.
  PeopleActOutcome renamePerson(const base::UUID& personID, const std::string& name,
                                const marlowgate::Timestamp& moment);
  // Never the user's own person.
  PeopleActOutcome deletePerson(const base::UUID& personID, const marlowgate::Timestamp& moment);
  // The target keeps its name; every occurrence of the target in the list is left out.
  PeopleActOutcome mergePeople(const std::vector<base::UUID>& personIDs, const base::UUID& targetID,
                               const marlowgate::Timestamp& moment);
  PeopleActOutcome mergePerson(const base::UUID& personID, const base::UUID& targetID,
                               const marlowgate::Timestamp& moment);
  // Writes the saved rows back whole; takes and releases no hold.
  Outcome restore(const PeopleMemento& memento);
  // The current state of the memento's rows and of the records' live links, for a later redo.
  PeopleMemento peopleState(const PeopleMemento& memento, const std::vector<base::UUID>& recordIDs);
  std::vector<RecordPersonLink> peopleLinks();
  std::vector<SeriesRow> series();
  Outcome seedPerson(const std::string& name, const marlowgate::Timestamp& moment);
  std::optional<base::UUID> seedSeries(const std::string& name, const std::vector<base::UUID>& recordIDs,
                                       const marlowgate::Timestamp& moment);

  // ---- record edits that bring the store forward before the next scan confirms them
  // Calls the edit handler (on the queue, before the commit) when the title changed.
  Outcome setTitle(const std::string& title, const base::UUID& recordID, const marlowgate::Timestamp& moment);
  // The state is always replaced; the file name, bookmark and written time only when given.
  Outcome setCopy(const base::UUID& recordID, RecordRow::CopyState state, const std::optional<std::string>& fileName,
                  const std::optional<base::Bytes>& folderBookmark,
                  const std::optional<marlowgate::Timestamp>& writtenAt, const marlowgate::Timestamp& moment);
  // Publishes nothing: the change handlers learn of it with the next write that publishes.
  Outcome setCopyRenameDue(bool due, const base::UUID& recordID, const marlowgate::Timestamp& moment);
  // The record and its live links share one tombstone; the first tombstone wins.
  Outcome tombstone(const base::UUID& recordID, const marlowgate::Timestamp& moment);

  // ---- merges of records: save the sources, retire them, and put them back on undo
  // Nothing when a source has no row or a read fails.
  std::optional<MergeMemento> mergeMemento(const std::vector<base::UUID>& recordIDs);
  Outcome tombstoneMergedSources(const std::vector<base::UUID>& recordIDs, const marlowgate::Timestamp& moment);
  // Tombstones the merged record and writes the saved rows and links back whole.
  Outcome undoMerge(const MergeMemento& memento, const base::UUID& mergedID, const marlowgate::Timestamp& moment);

  // ---- one fixed set of sample rows reaching every table, for looking at a store by hand.
  // One transaction that publishes nothing; fails with status -1 (and leaves nothing) when any
  // row cannot be written, as on a second run, whose fixed ids are taken.
  [[nodiscard]] SQLResult<void> seedFixtureRows(const marlowgate::Timestamp& at);

  // ---- the whole store as SQL text
  std::string sqlText();
  // Makes a store file from such a text, line by line. The file must lie inside `dataFolder`, and
  // the lines may not attach other files or set pragmas other than user_version.
  [[nodiscard]] static SQLResult<void> write(const std::string& dump, const std::filesystem::path& file,
                                             const std::filesystem::path& dataFolder);

 private:
  void compactLater();
  // One recording-file row written inside a transaction already open (RecordStoreRecordingFiles.cpp).
  [[nodiscard]] SQLResult<void> upsertRecordingFile(SQLiteConnection& db, const RecordingFileRow& row,
                                                    const marlowgate::Timestamp& moment);
  bool compactOnQueue();
  struct Opened;
  RecordStore(std::filesystem::path url, bool wasCreated, base::UUID deviceID,
              std::unique_ptr<SQLiteConnection> connection, std::shared_ptr<StoreLog> log,
              std::shared_ptr<const base::Clock> clock);

  // Runs `work` on the queue and waits for it.
  template <typename Work>
  auto onQueue(Work&& work) {
    return queue_.sync([&] { return work(*connection_); });
  }
  void logWriteFailed(int status);
  [[nodiscard]] SQLResult<void> markSharing(SQLResult<void> done);
  marlowgate::Timestamp now() const;
  // The readers the accessors and publishing share; refused rows are logged once each.
  std::vector<RecordRow> liveRecords(SQLiteConnection& db);
  RecordStoreSnapshot readSnapshot(SQLiteConnection& db);
  static std::map<base::UUID, std::string> readReceivedNames(SQLiteConnection& db);
  template <typename Read>
  auto keepReadable(std::string_view table, Read read) -> decltype(read->rows) {
    // Defined here: the topic files of the store instantiate it too.
    if (!read) return {};
    noteUnreadable(table, read->refused);
    return std::move(read->rows);
  }
  void noteUnreadable(std::string_view table, const std::vector<std::string>& ids);
  std::optional<RecordStoreSnapshot::Notice> readNotice(SQLiteConnection& db);
  SQLResult<std::vector<HeldDeletion>> readHolds(SQLiteConnection& db, SQLCondition where,
                                                 const std::vector<SQLValue>& values);
  std::vector<RecordingFileRow> readRecordingFiles(SQLiteConnection& db, SQLCondition where,
                                                   const std::vector<SQLValue>& values);
  SQLResult<std::vector<RecordingFileRow>> tryReadRecordingFiles(SQLiteConnection& db, SQLCondition where,
                                                                 const std::vector<SQLValue>& values);
  std::vector<ShareRow> readShares(SQLiteConnection& db, SQLCondition where, const std::vector<SQLValue>& values);
  std::vector<std::pair<base::UUID, PersonSharing>> readSharing(SQLiteConnection& db, SQLCondition where,
                                                                const std::vector<SQLValue>& values);
  SQLResult<std::vector<SyncObjectState>> readSyncObjects(SQLiteConnection& db, SQLCondition where,
                                                          const std::vector<SQLValue>& values);

  const std::filesystem::path url_;
  const bool wasCreated_;
  const base::UUID deviceID_;
  std::unique_ptr<SQLiteConnection> connection_;  // touched only on queue_
  std::shared_ptr<StoreLog> log_;
  std::shared_ptr<const base::Clock> clock_;

  std::mutex lock_;  // guards the handler fields
  std::vector<ChangeHandler> changeHandlers_;
  EditHandler editHandler_;
  HoldReleasedHandler holdReleasedHandler_;

  mutable base::Locked<HoldOffs> holdOffs_;
  base::Locked<std::int64_t> recordingFileWrites_;
  base::Locked<std::int64_t> sharingWrites_;
  base::Locked<bool> eventWriteFailed_;
  bool sharingWritten_ = false;                   // only on queue_
  std::int64_t commits_ = 0;                      // only on queue_
  std::set<std::string> reportedUnreadableRows_;  // only on queue_

  // Last, so that it stops before the connection it uses goes.
  base::SerialQueue queue_{"app.tallowmere.record-store"};
};

}  // namespace tallowmere
