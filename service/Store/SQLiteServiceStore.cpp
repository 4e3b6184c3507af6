#include "service/Store/SQLiteServiceStore.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include "base/FolderSync.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "service/Store/GatheredLogWrites.hpp"
#include "service/Store/PrivateFolder.hpp"

namespace tallowmere::service {

namespace {

// Pages of the log after which the flushing thread folds it back into the database, and after which
// the committing thread does so itself (the flushing thread's checkpoints run beside the commits, so
// they rarely find the log's last pages folded, which the log needs to begin anew).
constexpr int sqliteLogPagesBeforeCheckpoint = 1000;
constexpr int sqliteLogPagesMost = 4000;

StoreFailure sqliteStoreFailure(const std::string& what, const SQLiteFailure& failure) {
  constexpr int full = 13;  // SQLITE_FULL, whatever its extended code
  return StoreFailure{what + " (SQLite " + std::to_string(failure.status) + ")", (failure.status & 0xff) == full};
}

// BEGIN IMMEDIATE, the body, COMMIT (ROLLBACK when either fails, answering the first failure), each
// word a statement the connection keeps prepared: a commit runs once for every group of requests,
// and parsing its words every time is work on the one committing thread.
SQLResult<void> sqliteTransaction(SQLiteConnection& db, const std::function<SQLResult<void>(SQLiteConnection&)>& body) {
  if (auto begun = db.run("BEGIN IMMEDIATE"); !begun) return begun;
  auto result = body(db);
  if (result)
    if (auto committed = db.run("COMMIT"); !committed) result = committed;
  if (!result) (void)db.run("ROLLBACK");
  return result;
}

// A store of schema 3 made every small body cost a page of two indexes: its table is rebuilt in
// the form kept now, whole or not at all, before anything is read from it. Found by its form, not
// its mark: a start stopped after the rebuild and before the mark finds nothing left to do.
SQLResult<void> sqliteBodiesInCurrentForm(SQLiteConnection& db) {
  // That form's second index, of digest and size, which the current form's one index replaces.
  auto older = db.scalar("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = 'bodySizes'");
  if (!older) return std::unexpected(older.error());
  if (!*older) return {};
  return db.transaction([](SQLiteConnection& moving) -> SQLResult<void> {
    // The current form's own words, under another name until the older table is gone.
    const std::string table = InlineBodies::table;
    const std::string made = "CREATE TABLE bodiesMoved" + table.substr(table.find(" ("));
    for (const std::string& step :
         {made,
          std::string("INSERT INTO bodiesMoved (digest, size, bytes) SELECT digest, size, "
                      "bytes FROM bodies"),
          std::string("DROP TABLE bodies"), std::string("ALTER TABLE bodiesMoved RENAME TO bodies")})
      if (auto done = moving.execute(step); !done) return done;
    return {};
  });
}

}  // namespace

SQLiteServiceStore::SQLiteServiceStore(std::filesystem::path folder, std::unique_ptr<SQLiteConnection> database,
                                       BodyFolder bodies, std::shared_ptr<InlineBodies> inlineBodies)
    : database_(std::move(database)),
      bodies_(std::move(bodies)),
      inline_(std::move(inlineBodies)),
      folder_(std::move(folder)) {}

SQLiteServiceStore::~SQLiteServiceStore() = default;

StoreResult<std::unique_ptr<SQLiteServiceStore>> SQLiteServiceStore::open(const std::filesystem::path& folder) {
  if (auto kept = makePrivateFolder(folder); !kept) return std::unexpected(StoreFailure{kept.error()});
  auto bodies = BodyFolder::open(folder / "bodies");
  if (!bodies) return std::unexpected(bodies.error());
  const auto file = folder / "service.sqlite";
  struct stat facts {};
  if (::lstat(file.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode))
    return std::unexpected(StoreFailure{file.string() + " is not a file (a link is refused)"});
  // The commits' connection writes each commit's frames of the log as one write; the others open
  // the file as it is.
  const auto name = GatheredLogWrites::databaseName(file);
  auto database = SQLiteConnection::open(name, false);
  if (!database) return std::unexpected(sqliteStoreFailure("the database cannot be opened", database.error()));
  if (name != file.string() && !GatheredLogWrites::opensThrough((*database)->handle()))
    return std::unexpected(StoreFailure{file.string() + " was not opened through its file layer"});
  // A commit writes the log and leaves its sync to `flush`; at NORMAL SQLite still syncs what a
  // checkpoint folds back (the log before, the database after) and a log begun anew, so that a
  // crash of the machine finds either a commit whole or not at all.
  for (const char* setting : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
    if (auto set = (*database)->rows(setting); !set)
      return std::unexpected(sqliteStoreFailure(std::string("the database refuses ") + setting, set.error()));
  }
  if (auto made = (*database)->execute(
          "CREATE TABLE IF NOT EXISTS rows (tbl TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
          "PRIMARY KEY (tbl, key)) WITHOUT ROWID");
      !made)
    return std::unexpected(sqliteStoreFailure("the rows table cannot be made", made.error()));
  if (auto made = (*database)->execute(InlineBodies::table); !made)
    return std::unexpected(sqliteStoreFailure("the bodies table cannot be made", made.error()));
  std::unique_ptr<SQLiteServiceStore> store(
      new SQLiteServiceStore(folder, std::move(*database), std::move(*bodies), InlineBodies::in(file)));
  // In place of SQLite's own checkpoint after a commit, on the committing thread.
  sqlite3_wal_hook(
      store->database_->handle(),
      [](void* kept, sqlite3*, const char*, int pages) {
        static_cast<SQLiteServiceStore*>(kept)->logPages_.store(pages, std::memory_order_relaxed);
        return SQLITE_OK;
      },
      store.get());
  auto schema = store->schema();
  if (!schema) return std::unexpected(schema.error());
  if (*schema > storeSchema::current)
    return std::unexpected(StoreFailure{storeSchema::newerRefusal(file.string(), *schema)});
  if (auto moved = sqliteBodiesInCurrentForm(*store->database_); !moved)
    return std::unexpected(sqliteStoreFailure("the bodies table cannot be brought to its current form", moved.error()));
  return store;
}

StoreResult<std::vector<ServiceRow>> SQLiteServiceStore::rows() {
  std::vector<ServiceRow> rows;
  auto read = database_->each("SELECT tbl, key, value FROM rows ORDER BY tbl, key", {}, [&](const SQLiteRow& row) {
    rows.push_back({std::string(row[0].text().value_or("")), std::string(row[1].text().value_or("")),
                    std::string(row[2].text().value_or(""))});
  });
  if (!read) return std::unexpected(sqliteStoreFailure("the rows cannot be read", read.error()));
  return rows;
}

StoreResult<void> SQLiteServiceStore::commit(const ServiceChange& change) {
  // A small body not kept yet goes into the commit's own transaction, copied (it is small); the
  // rest (and any a file holds already) go to their files before it.
  std::vector<ServiceBody> files;
  std::vector<const ServiceBody*> inRows;
  std::vector<base::Bytes> inRowsBytes;
  for (const auto& body : change.bodies) {
    if (!isBodyDigest(body.digest)) return std::unexpected(StoreFailure{"a body without a digest"});
    const auto place = body.bytes.keptPlace();
    if (place && *place == inline_->placeOf(body.digest)) continue;
    if (place || !InlineBodies::keepsInline(body.bytes)) {
      files.push_back(body);
      continue;
    }
    auto bytes = body.bytes.copy();
    if (bytes.size() != body.bytes.size())
      return std::unexpected(StoreFailure{"body " + body.digest + " cannot be read to be kept"});
    inRows.push_back(&body);
    inRowsBytes.push_back(std::move(bytes));
  }
  if (auto written = bodies_.write(files); !written) return written;
  if (change.empty() && inRows.empty()) return {};
  // A log the flushing thread's checkpoints left long: folded back here, between two commits, so
  // that the next one begins it anew.
  if (logPages_.load(std::memory_order_relaxed) >= sqliteLogPagesMost)
    (void)sqlite3_wal_checkpoint_v2(database_->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  std::vector<bool> newInRows(inRows.size());
  auto committed = sqliteTransaction(*database_, [&](SQLiteConnection& db) -> SQLResult<void> {
    for (std::size_t i = 0; i < inRows.size(); ++i) {
      // The same digest is the same bytes: a body kept already is kept (and checked when read).
      const auto size = static_cast<std::int64_t>(inRowsBytes[i].size());
      if (auto put = db.run("INSERT OR IGNORE INTO bodies (digest, size, bytes) VALUES (?, ?, ?)",
                            {inRows[i]->digest, size, std::move(inRowsBytes[i])});
          !put)
        return put;
      newInRows[i] = db.changes() == 1;
    }
    for (const auto& row : change.written)
      if (auto put =
              db.run("INSERT OR REPLACE INTO rows (tbl, key, value) VALUES (?, ?, ?)", {row.table, row.key, row.value});
          !put)
        return put;
    for (const auto& place : change.removed)
      if (auto gone = db.run("DELETE FROM rows WHERE tbl = ? AND key = ?", {place.table, place.key}); !gone)
        return gone;
    return {};
  });
  if (!committed) return std::unexpected(sqliteStoreFailure("the change cannot be committed", committed.error()));
  // Every small body is in its row now: whoever holds it reads it from there and its memory goes.
  for (std::size_t i = 0; i < inRows.size(); ++i) inline_->keep(inRows[i]->bytes, inRows[i]->digest, newInRows[i]);
  return {};
}

StoreResult<std::optional<std::string>> SQLiteServiceStore::row(const std::string& table, const std::string& key) {
  std::lock_guard held(lookingUp_);
  if (!lookUps_) {
    auto opened = SQLiteConnection::open(sqlite3_db_filename(database_->handle(), "main"), false);
    if (!opened) return std::unexpected(sqliteStoreFailure("the database cannot be opened", opened.error()));
    lookUps_ = std::move(*opened);
  }
  auto value = lookUps_->scalar("SELECT value FROM rows WHERE tbl = ? AND key = ?", {table, key});
  if (!value) return std::unexpected(sqliteStoreFailure("a row cannot be read", value.error()));
  if (!*value) return std::optional<std::string>();
  const std::string* text = (*value)->text();
  return std::optional(text ? *text : std::string());
}

StoreResult<void> SQLiteServiceStore::openLogForFlushes() {
  auto opened = SQLiteConnection::open(sqlite3_db_filename(database_->handle(), "main"), false);
  if (!opened) return std::unexpected(sqliteStoreFailure("the database cannot be opened to flush", opened.error()));
  // A read opens the connection's handle of the log.
  if (auto full = (*opened)->execute("PRAGMA synchronous=FULL"); !full)
    return std::unexpected(sqliteStoreFailure("the database refuses its flush level", full.error()));
  if (auto read = (*opened)->scalar("PRAGMA user_version"); !read)
    return std::unexpected(sqliteStoreFailure("the database cannot be read to flush", read.error()));
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control((*opened)->handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
      !log->pMethods)
    return std::unexpected(StoreFailure{"the database's log cannot be found to flush"});
  // The log's name in the folder was made unsynced (the commits do not sync): once, before the first
  // flush counts on it.
  if (auto synced = base::files::syncFolder(folder_); !synced)
    return std::unexpected(StoreFailure{"the data folder cannot be synced: " + synced.error().message()});
  flushes_ = std::move(*opened);
  log_ = log;
  return {};
}

// Through SQLite's own file layer, as it would sync the log itself at FULL: the same file the
// commits write, so the disk gets every commit written before this call.
StoreResult<void> SQLiteServiceStore::flush() {
  if (!log_)
    if (auto opened = openLogForFlushes(); !opened) return opened;
  if (const int synced = log_->pMethods->xSync(log_, SQLITE_SYNC_NORMAL); synced != SQLITE_OK)
    return std::unexpected(StoreFailure{"the database's log cannot be synced (SQLite " + std::to_string(synced) + ")"});
  // Folded back beside the commits: at FULL, SQLite syncs the log before and the database after.
  const int pages = logPages_.load(std::memory_order_relaxed);
  if (pages < checkpointedAt_) checkpointedAt_ = 0;  // the log began anew
  if (pages - checkpointedAt_ >= sqliteLogPagesBeforeCheckpoint) {
    (void)sqlite3_wal_checkpoint_v2(flushes_->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    checkpointedAt_ = pages;
  }
  return {};
}

StoreResult<std::optional<std::size_t>> SQLiteServiceStore::inlineSize(const std::string& digest) {
  // From the index of digests and sizes alone: the row's page is not read.
  auto size = database_->scalar("SELECT size FROM bodies WHERE digest = ?", {digest});
  if (!size) return std::unexpected(sqliteStoreFailure("the bodies table cannot be read", size.error()));
  if (!*size) return std::nullopt;
  return static_cast<std::size_t>((*size)->integer().value_or(0));
}

StoreResult<SharedBytes> SQLiteServiceStore::body(const std::string& digest) {
  auto size = inlineSize(digest);
  if (!size) return std::unexpected(size.error());
  if (*size) return inline_->checked(digest, **size);
  return bodies_.read(digest);
}

StoreResult<SharedBytes> SQLiteServiceStore::keptBody(const std::string& digest) {
  auto size = inlineSize(digest);
  if (!size) return std::unexpected(size.error());
  if (*size) return inline_->kept(digest, **size);
  return bodies_.readKept(digest);
}

// Only a large body goes to the folder ahead: a small one is written by its commit, in its rows'
// transaction. The database stays the commits' own (one runs at a time).
StoreResult<void> SQLiteServiceStore::writeAhead(const SharedBytes& bytes) {
  if (InlineBodies::keepsInline(bytes)) return {};
  return bodies_.writeAhead(bytes);
}

StoreResult<int> SQLiteServiceStore::schema() {
  auto version = database_->scalar("PRAGMA user_version");
  if (!version) return std::unexpected(sqliteStoreFailure("the store's schema cannot be read", version.error()));
  return *version ? static_cast<int>(version->value().integer().value_or(0)) : 0;
}

StoreResult<void> SQLiteServiceStore::markSchema() {
  if (auto marked = database_->setUserVersion(storeSchema::current); !marked)
    return std::unexpected(sqliteStoreFailure("the store's schema cannot be marked", marked.error()));
  return {};
}

StoreResult<void> SQLiteServiceStore::keepOnlyBodies(const std::set<std::string>& named) {
  std::vector<std::string> unnamed;
  auto read = database_->each("SELECT digest FROM bodies", {}, [&](const SQLiteRow& row) {
    std::string digest(row[0].text().value_or(""));
    if (!named.contains(digest)) unnamed.push_back(std::move(digest));
  });
  if (!read) return std::unexpected(sqliteStoreFailure("the bodies table cannot be read", read.error()));
  if (auto dropped = dropInline(unnamed); !dropped) return dropped;
  return bodies_.keepOnly(named);
}

StoreResult<void> SQLiteServiceStore::dropBodies(const std::set<std::string>& digests) {
  if (auto dropped = dropInline({digests.begin(), digests.end()}); !dropped) return dropped;
  return bodies_.drop(digests);
}

StoreResult<void> SQLiteServiceStore::dropInline(const std::vector<std::string>& digests) {
  if (digests.empty()) return {};
  auto dropped = database_->transaction([&](SQLiteConnection& db) -> SQLResult<void> {
    for (const auto& digest : digests)
      if (auto gone = db.run("DELETE FROM bodies WHERE digest = ?", {digest}); !gone) return gone;
    return {};
  });
  if (!dropped) return std::unexpected(sqliteStoreFailure("the bodies cannot be removed", dropped.error()));
  return {};
}

}  // namespace tallowmere::service
