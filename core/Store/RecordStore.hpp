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
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Edits/RecordEdit.hpp"
#include "core/Store/RecordStoreCounts.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"
#include "core/Store/Rows/ImageRow.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Store/StorePartHost.hpp"

namespace tallowmere {

class SearchIndex;
class StoreEdits;
class StoreFolders;
class StorePeople;
class StoreShares;
class StoreSync;

// The library's index: one SQLite file mirroring the recording folders, which stay the truth.
// One connection, one serial queue ("app.tallowmere.record-store") that runs every statement,
// every transaction, every publish and every handler. The waiting operations below may be called
// from any thread but the queue itself (a handler calling one would wait for itself: that aborts).
// The store keeps opening, writing and publishing and the row accessors; the rest it hands out by
// concern, as parts that share its connection and queue (`store.sync().syncCursor()`), lent them
// as `StorePartHost`.
class RecordStore final : private StorePartHost {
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

  // ---- opening (runs on the caller's thread, before the store exists; never throws)
  static Opening open(const std::filesystem::path& at, const base::UUID& deviceID, std::shared_ptr<StoreLog> log,
                      std::shared_ptr<const base::Clock> clock,
                      const std::vector<RecordStoreSchema::UpgradeStep>& steps = RecordStoreSchema::steps(),
                      std::int32_t currentVersion = RecordStoreSchema::currentVersion);
  // The names of the file and the copies beside it: RecordStoreFiles.

  // ---- the file's size (RecordStoreCompaction.cpp)
  // Free pages worth handing back: at least a quarter of the file, and 16 MiB. An upgrade that
  // drops a table (a 2 GB library's old index) or a library mostly deleted leaves that much;
  // everyday writes reuse their free pages and never do.
  static constexpr std::int64_t compactionFloorBytes = std::int64_t{16} << 20;
  static bool isWorthCompacting(std::int64_t freePages, std::int64_t pages, std::int64_t pageSize);
  // The file is rewritten without its free pages when that is worth it. That holds the queue while
  // it writes the whole file (seconds for a large library), so an opened store does it on its own
  // `compactionDelay` after opening, once the launch's reads and reconciliation are behind it,
  // rather than when someone waits for it.
  static constexpr std::chrono::seconds compactionDelay{60};
  // On the queue: hands back the cached pages of the file that no statement holds and the room
  // of the lines a batch held (WaitingLines), and the memory they took to the system. A run that wrote a whole library
  // (the first launch's adoption) fills the cache with pages nothing reads again soon; searches fill it again with the
  // pages they want, and those every search wants are read back at once (RecordStoreSearch::readRecordLookups).
  void releaseCachedPages();
  // Hands the memory freed so far, in every thread's heap, back to the system: the allocator keeps
  // it otherwise, and a first launch's batches and the window's listing free tens of megabytes.
  static void handBackFreedMemory();
  // A launch over a filled store reads every row for the first snapshot and again for its
  // reconciliation, pages searches rarely want: queued before those reads, the first keeps them in
  // a small cache (`onePassCacheKibibytes`); queued after them, the second gives the store its own
  // cache again and then runs `releaseCachedPages`.
  void readTheLaunchThroughASmallCache();
  void releaseCachedPagesLater();
  // On the queue: queues one rewrite of the whole file after the work queued so far. A run that
  // adopted a library wrote it latest record first, each record's lines below the last one's,
  // which leaves the lines' pages about four fifths full; the rewrite packs them (a fifth of a
  // large library's file) and holds the queue meanwhile, about two seconds for 1,000 records;
  // it begins once the keys of a search being typed pause (`asyncWhenKeysPause`).
  void packLater();
  // On the queue, outside a transaction: the steps after a first launch's listing (its rows of
  // which records say which words, then its full-text tables' merging) commit through a
  // write-ahead log beside the file, which searches read past. With the journal a commit holds
  // new readers off the file through its syncs of the disk, and on a disk other work keeps busy
  // a sync takes up to hundreds of milliseconds, a key's search waiting for all of it. A file that
  // cannot take the log keeps its journal. `commitThroughJournal` puts the log's commits into
  // the file and removes it, the searches' connection closed meanwhile, as the only connection may;
  // the steps call it when they end, and the packing and every opening find the journal alone.
  void commitThroughLog();
  void commitThroughJournal();
  // On the queue: the most of the file kept in memory from now on, in KiB; pages beyond it are
  // handed back at once. The store's own is `cacheKibibytes` (see the opening); work that reads or
  // writes a whole library in one pass, or copies it, reads few of its pages twice and keeps less
  // while it runs.
  void keepCachedUpTo(std::int64_t kibibytes);
  static constexpr std::int64_t cacheKibibytes = 65536;
  // How long a commit waits for the searches reading the file beside it (`SearchReader`) to let
  // go of it. A search for a word every line says reads for up to seconds on a busy machine; a
  // commit that gave up sooner (SQLite's connections here give up after 2 s) would fail and lose
  // its write. It tries again every `commitRetryInterval` meanwhile (SQLiteConnection::retryWhileLocked).
  static constexpr std::chrono::seconds commitWaitsForSearches{30};
  static constexpr std::chrono::microseconds commitRetryInterval{1000};
  // On the queue, outside a transaction: while a whole library is written (a first launch), the
  // connection's temporary tables (the batches waiting for the full-text tables) are kept in
  // memory rather than written to a file of their own and read back. Off again before the file is
  // packed, whose copy would otherwise be built in memory too.
  void keepTemporaryTablesInMemory(bool inMemory);
  static constexpr std::int64_t onePassCacheKibibytes = 8192;
  // The cache of the steps after a library adopted whole is listed: each reads its pages once and
  // writes at most 2 MiB (`Reconciler::mergedPagesAStep` pages), which stay in the cache until
  // its commit, so that the step holds the file against searches only while it commits. With the
  // store's own cache those steps read the library's lines into all of it, 60 MB more at the
  // first launch's peak.
  static constexpr std::int64_t stepCacheKibibytes = 16384;
  static constexpr std::int64_t rewriteCacheKibibytes = 2048;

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

  // ---- the parts, each in the folder of its concern; each lives as long as the store
  StoreSync& sync() { return *sync_; }
  StoreShares& shares() { return *shares_; }
  SearchIndex& index() { return *index_; }
  StoreFolders& folders() { return *folders_; }
  StorePeople& persons() { return *persons_; }
  StoreEdits& edits() { return *edits_; }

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

  // For work that belongs on the store queue (reconciliation): `async` returns at once, `sync`
  // waits and must not be called from the queue.
  void async(std::function<void()> work);
  void sync(const std::function<void()>& work);
  // `async` for the store's own long work (the steps after a first launch's listing, the
  // packing): queued, it runs once no search has been typed for `SearchTyping::pauseAfterAKey`,
  // put off again by each key until then (`SearchIndex::typing`). Work still put off when the
  // store closes is dropped, as a quit in the middle of it leaves it to the next launch.
  void asyncWhenKeysPause(std::function<void()> work);

  // ---- the rebuilt notice
  std::optional<RecordStoreSnapshot::Notice> notice();
  Outcome clearNotice();

  // ---- diagnostics
  RecordStoreCounts counts();
  std::map<std::string, std::vector<std::string>> tableColumns();

  // ---- the whole store as SQL text
  std::string sqlText();
  // Makes a store file from such a text, line by line. The file must lie inside `dataFolder`, and
  // the lines may not attach other files or set pragmas other than user_version.
  [[nodiscard]] static SQLResult<void> write(const std::string& dump, const std::filesystem::path& file,
                                             const std::filesystem::path& dataFolder);

 private:
  // What tests run and wait for (core/Store/tests/RecordStoreProbe.hpp).
  friend class RecordStoreProbe;

  void compactLater();
  // On the queue: `asyncWhenKeysPause`'s turn.
  void runWhenKeysPause(std::function<void()> work);
  // On the queue: the compaction when it is worth it; answers whether it rewrote the file.
  bool compactOnQueue();
  // On the queue: the whole file written again without its free pages; false if it failed.
  bool rewriteFile();
  // The settings of the store's connection beyond the opening's: how long a commit waits for a
  // search, and the store's own cache.
  void waitForSearchesAndKeepCached();
  struct Opened;
  RecordStore(std::filesystem::path url, bool wasCreated, base::UUID deviceID,
              std::unique_ptr<SQLiteConnection> connection, std::shared_ptr<StoreLog> log,
              std::shared_ptr<const base::Clock> clock);

  // Runs `work` on the queue and waits for it.
  template <typename Work>
  auto onQueue(Work&& work) {
    return queue_.sync([&] { return work(*connection_); });
  }
  // What the parts are lent (StorePartHost).
  base::SerialQueue& queue() override { return queue_; }
  SQLiteConnection& connection() override { return *connection_; }
  std::map<base::UUID, std::string> receivedNames(SQLiteConnection& db) override { return readReceivedNames(db); }
  void noteSharingWritten() override { sharingWritten_ = true; }
  std::int64_t sharingWrites() const override { return sharingWrites_.get(); }
  std::int64_t commits() const override { return commits_; }

  void logWriteFailed(int status) override;
  marlowgate::Timestamp now() const override;
  // The readers the accessors and publishing share; refused rows are logged once each.
  std::vector<RecordRow> liveRecords(SQLiteConnection& db);
  RecordStoreSnapshot readSnapshot(SQLiteConnection& db);
  static std::map<base::UUID, std::string> readReceivedNames(SQLiteConnection& db);
  using StorePartHost::keepReadable;
  void noteUnreadable(std::string_view table, const std::vector<std::string>& ids) override;
  std::optional<RecordStoreSnapshot::Notice> readNotice(SQLiteConnection& db);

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

  base::Locked<std::int64_t> sharingWrites_;
  bool sharingWritten_ = false;                   // only on queue_
  bool committingThroughLog_ = false;             // only on queue_
  std::int64_t commits_ = 0;                      // only on queue_
  std::set<std::string> reportedUnreadableRows_;  // only on queue_

  // Before the queue, so that no queued work outlives the part it runs in.
  std::unique_ptr<StoreSync> sync_;
  std::unique_ptr<StoreShares> shares_;
  std::unique_ptr<SearchIndex> index_;
  std::unique_ptr<StoreFolders> folders_;
  std::unique_ptr<StorePeople> persons_;
  std::unique_ptr<StoreEdits> edits_;

  // Last, so that it stops before the connection it uses goes.
  base::SerialQueue queue_{"app.tallowmere.record-store"};
};

}  // namespace tallowmere
