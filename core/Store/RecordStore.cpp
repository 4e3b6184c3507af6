/*
 * Keeps one SQLite connection for the store and a serial queue on which writes and background jobs
 * take turns with it. A write runs its body in a transaction there; after the commit, if the body
 * asks for it, a fresh snapshot is read on the same connection and handed to the change handlers
 * before the writer gets its outcome. The handlers sit under a lock of their own and are called
 * once it is released. Search, people, folders, edits, shares and sync are separate parts, built
 * with the store and pointing back to it.
 */
#include "core/Store/RecordStore.hpp"

#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStoreFiles.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/Search/WaitingLines.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

using marlowgate::LogLevel;

// The parts receive the store while it is still being built, so their constructors can rely only
// on members already initialised. That order is the one in which the class declares its members,
// not the one written here. The lock and cache settings need connection_, so they are applied in
// the body.
RecordStore::RecordStore(std::filesystem::path url, bool wasCreated, base::UUID deviceID,
                         std::unique_ptr<SQLiteConnection> connection, std::shared_ptr<StoreLog> log,
                         std::shared_ptr<const base::Clock> clock)
    : url_(std::move(url)),
      wasCreated_(wasCreated),
      deviceID_(deviceID),
      connection_(std::move(connection)),
      log_(std::move(log)),
      clock_(std::move(clock)),
      sync_(std::make_unique<StoreSync>(*this, static_cast<StorePartHost&>(*this))),
      shares_(std::make_unique<StoreShares>(*this, static_cast<StorePartHost&>(*this))),
      index_(std::make_unique<SearchIndex>(*this, static_cast<StorePartHost&>(*this), clock_)),
      folders_(std::make_unique<StoreFolders>(*this, static_cast<StorePartHost&>(*this))),
      persons_(std::make_unique<StorePeople>(*this, static_cast<StorePartHost&>(*this))),
      edits_(std::make_unique<StoreEdits>(*this, static_cast<StorePartHost&>(*this))) {
  waitForSearchesAndKeepCached();
}

void RecordStore::waitForSearchesAndKeepCached() {
  // Besides this connection only its searches read the file: a lock it meets is held for a search.
  // Its commit takes the file from the next search while it waits for the last one to end, so it
  // goes on as soon as that one has.
  connection_->retryWhileLocked(commitRetryInterval, commitWaitsForSearches);
  keepCachedUpTo(cacheKibibytes);
}

// Shut down in the body because members are destroyed only after it: jobs still queued can use the
// connection and the parts.
RecordStore::~RecordStore() {
  // Queued inserts still run, on the connection, before it closes.
  queue_.shutdown();
}

marlowgate::Timestamp RecordStore::now() const { return marlowgate::Timestamp::inLocalZone(clock_->now()); }

void RecordStore::logWriteFailed(int status) {
  log_->record({LogLevel::error, "storage.store_write_failed", {{"status", StoreLogValue::status(status)}}});
}

void RecordStore::async(std::function<void()> work) { queue_.async(std::move(work)); }

void RecordStore::sync(const std::function<void()>& work) { queue_.sync(work); }

void RecordStore::asyncWhenKeysPause(std::function<void()> work) {
  queue_.async([this, work = std::move(work)]() mutable { runWhenKeysPause(std::move(work)); });
}

// Runs on the queue. If untilKeysPause() gives 400 ms, the question is put again 400 ms later; if
// it then gives 150 ms, the work waits for those too, and it runs once the answer is zero or less.
void RecordStore::runWhenKeysPause(std::function<void()> work) {
  // Asked again once the pause is due: a key typed meanwhile puts it off once more.
  if (const auto wait = index_->typing().untilKeysPause(); wait > base::Clock::Duration::zero()) {
    queue_.asyncAfter(std::chrono::duration_cast<base::SerialQueue::Duration>(wait),
                      [this, work = std::move(work)]() mutable { runWhenKeysPause(std::move(work)); });
    // The work has been moved into the delayed job, so going on to call it here would use a
    // moved-from function.
    return;
  }
  work();
}

// ---- writing and publishing

RecordStore::Outcome RecordStore::write(const Body& body) {
  // The caller waits here until the commit and any publishing are over. transact() belongs on the
  // queue because it uses the connection and sharingWritten_ without a lock.
  return queue_.sync([&] { return transact(body); });
}

// The body's result decides what follows: an error gives failed and logs its status, true commits
// and publishes, false commits without telling the handlers. sharingWritten_ covers one
// transaction, so it is cleared before the body and on both ways out; however often a body sets
// it, sharingWrites_ goes up by one.
RecordStore::Outcome RecordStore::transact(const Body& body) {
  sharingWritten_ = false;
  auto result = connection_->transaction([&](SQLiteConnection& db) { return body(db); });
  if (!result) {
    logWriteFailed(result.error().status);
    sharingWritten_ = false;
    return Outcome::failed;
  }
  ++commits_;
  if (sharingWritten_) sharingWrites_.change([](std::int64_t& count) { ++count; });
  // Comes after the commit, so the handlers are told only about data that is already stored.
  if (*result) publish();
  sharingWritten_ = false;
  return Outcome::done;
}

// The handlers are copied so that none is called under lock_: one that calls onChange() would
// otherwise wait for a lock its own thread holds. A handler added during the calls first hears of
// the next change. After a write they run on the queue, so a slow one holds up later jobs.
void RecordStore::publish() {
  std::vector<ChangeHandler> handlers;
  {
    std::lock_guard guard(lock_);
    handlers = changeHandlers_;
  }
  if (handlers.empty()) return;  // nobody listens: read nothing
  const auto snapshot = readSnapshot(*connection_);
  for (const auto& handler : handlers) handler(snapshot);
}

RecordStoreSnapshot RecordStore::snapshot() {
  return onQueue([&](SQLiteConnection& db) { return readSnapshot(db); });
}

RecordStoreSnapshot RecordStore::readSnapshot(SQLiteConnection& db) {
  RecordStoreSnapshot snapshot;
  snapshot.records = liveRecords(db);
  snapshot.people = keepReadable("people", RecordRows::readPeople(db, "deletedAt IS NULL"));
  snapshot.notice = readNotice(db);
  snapshot.links = keepReadable("recordPeople", RecordRows::readLinks(db, "deletedAt IS NULL"));
  // A failed query leaves the series list empty, and a series without a readable id is skipped;
  // the rest of the snapshot is still filled.
  if (auto rows = db.rows("SELECT id, name FROM series WHERE deletedAt IS NULL ORDER BY name")) {
    for (const auto& row : *rows)
      if (auto id = stored::readID(row[0])) snapshot.series.push_back({*id, stored::readText(row[1]).value_or("")});
  }
  snapshot.receivedNames = readReceivedNames(db);
  return snapshot;
}

// The order matters: SQLite and WaitingLines free their memory first, so that there is something
// to hand back, and the lookups are read last because the release would drop cached pages they had
// brought in.
void RecordStore::releaseCachedPages() {
  (void)sqlite3_db_release_memory(connection_->handle());
  WaitingLines::releaseRoom(*connection_);
  // The freed pages stay with the allocator, in the heap of this queue's thread, until it is asked
  // to hand free memory back: without that the program's resident memory did not fall at all.
  handBackFreedMemory();
  RecordStoreSearch::readRecordLookups(*connection_);
}

void RecordStore::handBackFreedMemory() { (void)malloc_trim(0); }

// Queued so that the limit changes between jobs, not during one. The small limit stays until
// releaseCachedPagesLater() restores the usual one.
void RecordStore::readTheLaunchThroughASmallCache() {
  queue_.async([this] { keepCachedUpTo(onePassCacheKibibytes); });
}

void RecordStore::releaseCachedPagesLater() {
  queue_.async([this] {
    keepCachedUpTo(cacheKibibytes);
    releaseCachedPages();
  });
}

// An empty job takes its turn behind those already queued, so its end means they are done.
void RecordStore::waitForWrites() {
  queue_.sync([] {});
}

// Handlers add up here, while onEdit() and onHoldReleased() keep one handler and replace the one
// before.
void RecordStore::onChange(ChangeHandler handler) {
  std::lock_guard guard(lock_);
  changeHandlers_.push_back(std::move(handler));
}

void RecordStore::onEdit(EditHandler handler) {
  std::lock_guard guard(lock_);
  editHandler_ = std::move(handler);
}

void RecordStore::onHoldReleased(HoldReleasedHandler handler) {
  std::lock_guard guard(lock_);
  holdReleasedHandler_ = std::move(handler);
}

void RecordStore::raiseEdit(const base::UUID& recordID, Edit edit) {
  EditHandler handler;
  {
    std::lock_guard guard(lock_);
    handler = editHandler_;
  }
  if (handler) handler(recordID, edit);
}

void RecordStore::raiseHoldReleased() {
  HoldReleasedHandler handler;
  {
    std::lock_guard guard(lock_);
    handler = holdReleasedHandler_;
  }
  if (handler) handler();
}

// ---- reading rows

void RecordStore::noteUnreadable(std::string_view table, const std::vector<std::string>& ids) {
  // One line per damaged row for the life of the store: the row stays as it is, out of every
  // answer, and nothing writes over it.
  for (const auto& id : ids) {
    // The key joins table and id, so equal ids in two tables stay apart. insert() reports false in
    // second for a key already there. Rows whose id could not be read come as "" and share one key
    // for their table, such as "records/".
    if (!reportedUnreadableRows_.insert(std::string(table) + "/" + id).second) continue;
    log_->record({LogLevel::error, "storage.store_row_unreadable", {}});
  }
}

std::vector<RecordRow> RecordStore::liveRecords(SQLiteConnection& db) {
  return keepReadable("records", RecordRows::readRecords(db, "deletedAt IS NULL"));
}

std::vector<RecordRow> RecordStore::records() {
  return onQueue([&](SQLiteConnection& db) { return liveRecords(db); });
}

// The read always has a WHERE, so "1", which is true for each row, stands for no filter and brings
// in deleted records.
std::vector<RecordRow> RecordStore::allRecords() {
  return onQueue([&](SQLiteConnection& db) { return keepReadable("records", RecordRows::readRecords(db, "1")); });
}

// Does not filter on deletedAt, so a deleted record is found too. A row that cannot be decoded
// gives nullopt, just as an unknown id does.
std::optional<RecordRow> RecordStore::record(const base::UUID& id) {
  return onQueue([&](SQLiteConnection& db) -> std::optional<RecordRow> {
    auto rows = keepReadable("records", RecordRows::readRecords(db, "id = ?", {stored::id(id)}));
    if (rows.empty()) return std::nullopt;
    return rows.front();
  });
}

// A record whose markdownState is NULL matches no copyState, since = with NULL is not true in SQL.
std::vector<RecordRow> RecordStore::records(RecordRow::CopyState copyState) {
  return onQueue([&](SQLiteConnection& db) {
    return keepReadable(
        "records", RecordRows::readRecords(db, "deletedAt IS NULL AND markdownState = ?", {stored::choice(copyState)}));
  });
}

std::vector<PersonRow> RecordStore::people() {
  return onQueue(
      [&](SQLiteConnection& db) { return keepReadable("people", RecordRows::readPeople(db, "deletedAt IS NULL")); });
}

std::vector<PersonRow> RecordStore::allPeople() {
  return onQueue([&](SQLiteConnection& db) { return keepReadable("people", RecordRows::readPeople(db, "1")); });
}

std::vector<RecordPersonLink> RecordStore::links(const base::UUID& recordID) {
  return onQueue([&](SQLiteConnection& db) {
    return keepReadable("recordPeople",
                        RecordRows::readLinks(db, "recordID = ? AND deletedAt IS NULL", {stored::id(recordID)}));
  });
}

std::vector<RecordPersonLink> RecordStore::allLinks() {
  return onQueue([&](SQLiteConnection& db) { return keepReadable("recordPeople", RecordRows::readLinks(db, "1")); });
}

std::vector<ImageRow> RecordStore::images(const base::UUID& recordID) {
  return onQueue([&](SQLiteConnection& db) {
    return keepReadable("images",
                        RecordRows::readImages(db, "recordID = ? AND deletedAt IS NULL", {stored::id(recordID)}));
  });
}

// ---- the rebuilt notice

std::optional<RecordStoreSnapshot::Notice> RecordStore::readNotice(SQLiteConnection& db) {
  // Two levels are checked: the query may fail, or it may bring no value. Both read as no notice,
  // as does a text other than "rebuilt".
  auto value = db.scalar("SELECT notice FROM store");
  if (!value || !*value) return std::nullopt;
  auto text = (*value)->text();
  if (text && *text == "rebuilt") return RecordStoreSnapshot::Notice::rebuilt;
  return std::nullopt;
}

std::optional<RecordStoreSnapshot::Notice> RecordStore::notice() {
  return onQueue([&](SQLiteConnection& db) { return readNotice(db); });
}

// Returns true from the body so that listeners receive a snapshot without the notice.
RecordStore::Outcome RecordStore::clearNotice() {
  return write([](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("UPDATE store SET notice = NULL"); !done) return std::unexpected(done.error());
    return true;
  });
}

// ---- diagnostics

namespace {

// A failed query counts as 0, so a zero in the counts does not prove that a table is empty.
std::int64_t countOf(SQLiteConnection& db, std::string_view sql) {
  auto value = db.scalar(sql);
  if (!value || !*value) return 0;
  return (*value)->integer().value_or(0);
}

}  // namespace

RecordStoreCounts RecordStore::counts() {
  return onQueue([&](SQLiteConnection& db) {
    RecordStoreCounts c;
    if (auto value = db.scalar("SELECT lastReconciledAt FROM store"); value && *value)
      c.lastReconciledAt = stored::readMoment(**value);
    if (auto value = db.scalar("PRAGMA user_version"); value && *value && (*value)->kind() == SQLValue::Kind::integer)
      c.schemaVersion = *(*value)->integer();
    c.records = countOf(db, "SELECT count(*) FROM records WHERE deletedAt IS NULL");
    c.recordsMissing = countOf(db, "SELECT count(*) FROM records WHERE deletedAt IS NULL AND availability = 'missing'");
    c.recordsDeleted = countOf(db, "SELECT count(*) FROM records WHERE deletedAt IS NOT NULL");
    c.people = countOf(db, "SELECT count(*) FROM people WHERE deletedAt IS NULL");
    c.series = countOf(db, "SELECT count(*) FROM series WHERE deletedAt IS NULL");
    c.projects = countOf(db, "SELECT count(*) FROM projects WHERE deletedAt IS NULL");
    c.places = countOf(db, "SELECT count(*) FROM places WHERE deletedAt IS NULL");
    c.photos = countOf(db, "SELECT count(*) FROM photos WHERE deletedAt IS NULL");
    c.shares = countOf(db, "SELECT count(*) FROM shares WHERE deletedAt IS NULL");
    c.indexedTranscripts =
        countOf(db, "SELECT count(*) FROM records WHERE deletedAt IS NULL AND indexedAt IS NOT NULL");
    c.filesSetAside = RecordStoreFiles::filesSetAside(url_);
    c.devices = countOf(db, "SELECT count(*) FROM devices WHERE deletedAt IS NULL");
    c.events = countOf(db, "SELECT count(*) FROM events");
    c.images = countOf(db, "SELECT count(*) FROM images WHERE deletedAt IS NULL");
    // Merged people are deleted rows too, so mergedIntoID splits them: of 5 deleted rows with 2
    // merged, peopleDeleted is 3 and peopleMerged is 2.
    c.peopleDeleted = countOf(db, "SELECT count(*) FROM people WHERE deletedAt IS NOT NULL AND mergedIntoID IS NULL");
    c.peopleMerged =
        countOf(db, "SELECT count(*) FROM people WHERE deletedAt IS NOT NULL AND mergedIntoID IS NOT NULL");
    c.userNameStale = countOf(db, "SELECT count(*) FROM records WHERE deletedAt IS NULL AND userNameStale = 1");
    return c;
  });
}

// Table names come from the schema description, column names from the database itself. A table
// whose columns cannot be read keeps its entry, with an empty list.
std::map<std::string, std::vector<std::string>> RecordStore::tableColumns() {
  return onQueue([&](SQLiteConnection& db) {
    std::map<std::string, std::vector<std::string>> columns;
    for (const auto& table : RecordStoreSchema::tables())
      columns[table.name] = SQLiteConnectionHandle{&db}.columns(table.name).value_or(std::vector<std::string>{});
    return columns;
  });
}

}  // namespace tallowmere
