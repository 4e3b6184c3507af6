// Opening the store file whatever state it is in. The folders are the truth, so a file that is
// not a database or is damaged is set aside under a dated name and made again; but a file is only
// ever set aside when SQLite itself says it is damaged, and its journal always goes with it: a
// journal left by a crash is what rolls the file back to its last commit.
#include <sqlite3.h>

#include <cstdio>

#include "base/Files.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/RecordStoreFiles.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"
#include "packages/formats/LocalDateTime.hpp"

namespace tallowmere {

using marlowgate::LogLevel;
namespace files = base::files;

namespace {

// SQLite says the file is not a database, or is damaged: the only reasons to set a file aside.
bool isDamage(int status) {
  int primary = status & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Busy, locked, out of memory, out of space, an I/O error, no permission: may pass, and says
// nothing about the file's content.
bool isTransient(int status) {
  switch (status & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
      return true;
    default:
      return false;
  }
}

files::Path journalOf(const files::Path& file) { return files::Path(file.string() + "-journal"); }
files::Path logOf(const files::Path& file) { return files::Path(file.string() + "-wal"); }

// What belongs to a file and goes where it goes: its rollback journal, and the write-ahead log a
// launch stopped while its steps committed through one left (`RecordStore::commitThroughLog`).
constexpr const char* companionSuffixes[] = {"-journal", "-wal"};

bool hasCompanion(const files::Path& file) { return files::exists(journalOf(file)) || files::exists(logOf(file)); }

std::optional<std::int32_t> versionOf(SQLiteConnection& db, int* failure) {
  auto value = db.scalar("PRAGMA user_version");
  if (!value) {
    *failure = value.error().status;
    return std::nullopt;
  }
  if (!*value || (*value)->kind() != SQLValue::Kind::integer) return std::int32_t{0};
  return static_cast<std::int32_t>(*(*value)->integer());
}

// Runs the statements that make a whole store, its store row and its version, in one transaction.
SQLResult<void> makeStore(SQLiteConnection& db, const base::UUID& deviceID, const marlowgate::Timestamp& now,
                          bool rebuilt, std::int32_t version) {
  return db.transaction([&](SQLiteConnection& c) -> SQLResult<void> {
    for (const auto& sql : RecordStoreSchema::createStatements())
      if (auto done = c.execute(sql); !done) return done;
    if (auto done = c.run("INSERT INTO store (deviceID, createdAt, lastReconciledAt, notice) VALUES (?, ?, NULL, ?)",
                          {deviceID.text(), now.text(), rebuilt ? SQLValue("rebuilt") : SQLValue()});
        !done)
      return done;
    return c.setUserVersion(version);
  });
}

// Moves `from` to `to`, or to "<to without .sqlite>-2.sqlite" and on when that name is taken, so
// that no file set aside earlier is ever replaced. Answers where it went.
files::FileResult<files::Path> moveAside(const files::Path& from, const files::Path& to) {
  const std::string stem = to.string().substr(0, to.string().size() - std::string(".sqlite").size());
  for (int attempt = 1; attempt < 1000; ++attempt) {
    files::Path target = attempt == 1 ? to : files::Path(stem + "-" + std::to_string(attempt) + ".sqlite");
    if (files::exists(target) || hasCompanion(target)) continue;
    if (auto moved = files::moveWithoutReplacing(from, target); !moved) {
      if (moved.error().code == EEXIST) continue;
      return std::unexpected(moved.error());
    }
    return target;
  }
  return std::unexpected(files::FileError{EEXIST, "move aside", ""});
}

}  // namespace

struct RecordStore::Opened {
  const files::Path& at;
  const base::UUID& deviceID;
  std::shared_ptr<StoreLog> log;
  std::shared_ptr<const base::Clock> clock;

  void logLine(LogLevel level, marlowgate::LogCode code, std::vector<StoreLogEntry> values = {}) const {
    log->record({level, code, std::move(values)});
  }

  Opening unavailable(int status) const {
    logLine(LogLevel::error, "storage.store_unavailable", {{"status", StoreLogValue::status(status)}});
    return Unavailable{status};
  }

  // A failure of SQLite while reading or making the file: damage sets it aside, anything else is
  // reported and leaves it alone.
  Opening failed(int status, std::unique_ptr<SQLiteConnection>& db) const {
    db.reset();
    if (isDamage(status)) return rebuild(RebuildReason::unreadable);
    return unavailable(status);
  }

  Opening rebuild(RebuildReason reason) const {
    const auto target = RecordStoreFiles::setAsideURL(at, reason, clock->now());
    // The file, its journal and its log go together: a file must never stay beside a journal or a
    // log not its own. The log's index ("-shm") is made again by the next connection to use one.
    bool fileThere = files::exists(at);
    if (fileThere) {
      auto moved = moveAside(at, target);
      if (!moved) return unavailable(-1);
      for (const char* suffix : companionSuffixes) {
        const files::Path companion(at.string() + suffix);
        if (!files::exists(companion)) continue;
        if (!files::moveWithoutReplacing(companion, files::Path(moved->string() + suffix))) {
          (void)files::moveWithoutReplacing(*moved, at);  // put the pair back together
          return unavailable(-1);
        }
      }
    }
    if (reason == RebuildReason::unreadable) logLine(LogLevel::error, "storage.store_unreadable");

    auto opened = SQLiteConnection::open(at, false);
    if (!opened) return unavailable(opened.error().status);
    if (auto attached = LineWords::attach(**opened); !attached) return unavailable(attached.error().status);
    auto made = makeStore(**opened, deviceID, marlowgate::Timestamp::inLocalZone(clock->now()), true,
                          RecordStoreSchema::currentVersion);
    if (!made) {
      logLine(LogLevel::error, "storage.store_write_failed", {{"status", StoreLogValue::status(made.error().status)}});
      return Unavailable{made.error().status};
    }
    auto store = std::shared_ptr<RecordStore>(new RecordStore(at, true, deviceID, std::move(*opened), log, clock));
    logLine(LogLevel::info, "storage.store_opened",
            {{"version", StoreLogValue::count(RecordStoreSchema::currentVersion)},
             {"records", StoreLogValue::count(0)},
             {"people", StoreLogValue::count(0)},
             {"devices", StoreLogValue::count(0)},
             {"events", StoreLogValue::count(0)},
             {"created", StoreLogValue::flag(true)}});
    return Rebuilt{std::move(store), reason};
  }

  // Upgrades in one transaction from `from`; answers the failing status, or nothing on success.
  std::optional<int> upgrade(SQLiteConnection& db, std::int32_t from,
                             const std::vector<RecordStoreSchema::UpgradeStep>& steps, std::int32_t current) const {
    auto applied = db.transaction([&](SQLiteConnection& c) -> SQLResult<void> {
      for (const auto& step : steps) {
        if (step.from < from || step.from >= current) continue;
        if (auto done = step.apply(SQLiteConnectionHandle{&c}); !done) return done;
      }
      return c.setUserVersion(current);
    });
    if (!applied) return applied.error().status;
    if (auto check = db.scalar("SELECT deviceID FROM store"); !check) return check.error().status;
    if (auto check = db.scalar("SELECT count(*) FROM records"); !check) return check.error().status;
    return std::nullopt;
  }
};

RecordStore::Opening RecordStore::open(const std::filesystem::path& at, const base::UUID& deviceID,
                                       std::shared_ptr<StoreLog> log, std::shared_ptr<const base::Clock> clock,
                                       const std::vector<RecordStoreSchema::UpgradeStep>& steps,
                                       std::int32_t currentVersion) {
  const Opened opening{at, deviceID, log, clock};
  (void)files::makeFolders(at.parent_path());
  // What a packing that was cut short left beside the file: the file itself is whole either way.
  (void)files::removeItem(RecordStoreFiles::packingURL(at));
  (void)files::removeItem(RecordStoreFiles::unpackedURL(at));

  // Read-write from the start: a journal left by a crash is rolled back on the first read.
  auto opened = SQLiteConnection::open(at, false);
  if (!opened) {
    std::unique_ptr<SQLiteConnection> none;
    return opening.failed(opened.error().status, none);
  }
  auto db = std::move(*opened);
  // The lines' words are read back through the connection (see LineWords), the upgrade's too.
  if (auto attached = LineWords::attach(*db); !attached) return opening.failed(attached.error().status, db);
  if (auto schema = db->scalar("PRAGMA schema_version"); !schema) return opening.failed(schema.error().status, db);
  // Up to 64 MiB of the file stays in memory (taken only as pages are read): a search typed letter
  // by letter reads the same index and record pages again, and the default 2 MiB holds too few of
  // them for a large library. Kept pages stay valid while no other connection writes the file.
  (void)db->execute("PRAGMA cache_size = -" + std::to_string(RecordStore::cacheKibibytes));

  int status = 0;
  auto version = versionOf(*db, &status);
  if (!version) return opening.failed(status, db);
  if (*version > currentVersion) {
    opening.logLine(LogLevel::error, "storage.store_newer_version", {{"version", StoreLogValue::count(*version)}});
    return NewerVersion{};
  }
  // A log left beside the file by a launch stopped while its steps committed through one: its
  // commits go into the file, and the file keeps its journal from here, the copy an upgrade keeps
  // included.
  if (auto mode = db->scalar("PRAGMA journal_mode = DELETE"); !mode) return opening.failed(mode.error().status, db);

  bool created = false;
  if (*version == 0) {
    auto tables = db->scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    if (!tables) return opening.failed(tables.error().status, db);
    if (*tables && (*tables)->integer().value_or(0) != 0) {
      // Tables but no version: not a store this program made.
      db.reset();
      return opening.rebuild(RebuildReason::unreadable);
    }
    auto made = makeStore(*db, deviceID, marlowgate::Timestamp::inLocalZone(clock->now()), false, currentVersion);
    if (!made) return opening.failed(made.error().status, db);
    created = true;
  } else if (*version < currentVersion) {
    const auto kept = RecordStoreFiles::keptCopyURL(at, *version);
    (void)files::removeItem(kept);
    std::error_code copyError;
    std::filesystem::copy_file(at, kept, copyError);
    std::optional<int> failure =
        copyError ? std::optional<int>(-1) : opening.upgrade(*db, *version, steps, currentVersion);
    if (failure) {
      opening.logLine(LogLevel::error, "storage.store_upgrade_failed",
                      {{"from", StoreLogValue::count(*version)}, {"to", StoreLogValue::count(currentVersion)}});
      db.reset();  // closing rolls back whatever is still open
      // With the transaction rolled back the file is as it was; only a journal left beside it
      // would say otherwise, and then the file and its journal stay together and the copy stays.
      // The copy is renamed over the store in one step: there is never a moment without one.
      if (files::exists(kept) && !hasCompanion(at)) (void)files::moveItem(kept, at);
      if (isTransient(*failure)) return opening.unavailable(*failure);
      return opening.rebuild(RebuildReason::upgradeFailed);
    }
    (void)files::removeItem(kept);
    opening.logLine(LogLevel::info, "storage.migrated",
                    {{"from", StoreLogValue::count(*version)}, {"to", StoreLogValue::count(currentVersion)}});
  }

  auto storeRow = db->rows("SELECT deviceID FROM store");
  if (!storeRow) return opening.failed(storeRow.error().status, db);
  if (storeRow->empty()) {
    // A store without its store row is not used.
    db.reset();
    return opening.rebuild(RebuildReason::unreadable);
  }

  auto store = std::shared_ptr<RecordStore>(new RecordStore(at, created, deviceID, std::move(db), log, clock));
  // Index entries from before they were kept in search order get their places; should that fail,
  // the store still opens and tries again at its next opening.
  store->write([](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto keyed = TurnIndexKeys{}.keyLooseEntries(db); !keyed) return std::unexpected(keyed.error());
    return false;
  });
  // A file an upgrade or many deletions left mostly free is rewritten later, in the background.
  store->compactLater();
  const auto counts = store->counts();
  opening.logLine(LogLevel::info, "storage.store_opened",
                  {{"version", StoreLogValue::count(counts.schemaVersion)},
                   {"records", StoreLogValue::count(counts.records)},
                   {"people", StoreLogValue::count(counts.people)},
                   {"devices", StoreLogValue::count(counts.devices)},
                   {"events", StoreLogValue::count(counts.events)},
                   {"created", StoreLogValue::flag(created)}});
  return Ready{std::move(store)};
}

}  // namespace tallowmere
