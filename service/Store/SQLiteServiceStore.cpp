#include "service/Store/SQLiteServiceStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"
#include "base/FolderSync.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "service/Store/PrivateFolder.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

namespace {

StoreFailure sqliteStoreFailure(const std::string& what, const SQLiteFailure& failure) {
  return StoreFailure{what + " (SQLite " + std::to_string(failure.status) + ")"};
}

bool sqliteStoreIsDigest(const std::string& name) {
  return name.size() == 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// A body file read whole, refusing anything but a plain file (never through a link).
StoreResult<base::Bytes> sqliteStoreReadBody(const std::filesystem::path& file) {
  base::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(StoreFailure{"body " + file.filename().string() + " cannot be opened"});
  struct stat facts {};
  if (::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode))
    return std::unexpected(StoreFailure{"body " + file.filename().string() + " is not a file"});
  base::Bytes bytes(static_cast<std::size_t>(facts.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto count = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::unexpected(StoreFailure{"body " + file.filename().string() + " cannot be read"});
    done += static_cast<std::size_t>(count);
  }
  return bytes;
}

}  // namespace

SQLiteServiceStore::SQLiteServiceStore(std::unique_ptr<SQLiteConnection> database, std::filesystem::path bodies)
    : database_(std::move(database)), bodies_(std::move(bodies)) {}

SQLiteServiceStore::~SQLiteServiceStore() = default;

StoreResult<std::unique_ptr<SQLiteServiceStore>> SQLiteServiceStore::open(const std::filesystem::path& folder) {
  for (const auto& made : {folder, folder / "bodies"})
    if (auto kept = makePrivateFolder(made); !kept) return std::unexpected(StoreFailure{kept.error()});
  const auto file = folder / "service.sqlite";
  struct stat facts {};
  if (::lstat(file.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode))
    return std::unexpected(StoreFailure{file.string() + " is not a file (a link is refused)"});
  auto database = SQLiteConnection::open(file.string(), false);
  if (!database) return std::unexpected(sqliteStoreFailure("the database cannot be opened", database.error()));
  // A commit answers only once it is in the log on the disk; the log is folded back by SQLite.
  for (const char* setting : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
    if (auto set = (*database)->rows(setting); !set)
      return std::unexpected(sqliteStoreFailure(std::string("the database refuses ") + setting, set.error()));
  }
  if (auto made = (*database)->execute(
          "CREATE TABLE IF NOT EXISTS rows (tbl TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
          "PRIMARY KEY (tbl, key)) WITHOUT ROWID");
      !made)
    return std::unexpected(sqliteStoreFailure("the rows table cannot be made", made.error()));
  return std::unique_ptr<SQLiteServiceStore>(new SQLiteServiceStore(std::move(*database), folder / "bodies"));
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

StoreResult<void> SQLiteServiceStore::writeBody(const ServiceBody& body) {
  if (!sqliteStoreIsDigest(body.digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  const auto file = bodies_ / body.digest;
  struct stat facts {};
  // The same digest is the same bytes: a body kept already is kept.
  if (::lstat(file.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
      static_cast<std::size_t>(facts.st_size) == body.bytes.size())
    return {};
  auto written = base::files::writeAtomically(file, body.bytes.copy(), base::files::Durability::synced);
  if (!written) return std::unexpected(StoreFailure{"body " + body.digest + " cannot be written: " + written.error().message()});
  return {};
}

StoreResult<void> SQLiteServiceStore::commit(const ServiceChange& change) {
  for (const auto& body : change.bodies)
    if (auto written = writeBody(body); !written) return written;
  if (change.empty()) return {};
  auto committed = database_->transaction([&](SQLiteConnection& db) -> SQLResult<void> {
    for (const auto& row : change.written)
      if (auto put = db.run("INSERT OR REPLACE INTO rows (tbl, key, value) VALUES (?, ?, ?)", {row.table, row.key, row.value});
          !put)
        return put;
    for (const auto& place : change.removed)
      if (auto gone = db.run("DELETE FROM rows WHERE tbl = ? AND key = ?", {place.table, place.key}); !gone) return gone;
    return {};
  });
  if (!committed) return std::unexpected(sqliteStoreFailure("the change cannot be committed", committed.error()));
  return {};
}

StoreResult<SharedBytes> SQLiteServiceStore::body(const std::string& digest) {
  if (!sqliteStoreIsDigest(digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  auto bytes = sqliteStoreReadBody(bodies_ / digest);
  if (!bytes) return std::unexpected(bytes.error());
  SharedBytes shared(std::move(*bytes));
  if (stateRows::digestOf(shared) != digest) return std::unexpected(StoreFailure{"body " + digest + " does not match its digest"});
  return shared;
}

StoreResult<void> SQLiteServiceStore::keepOnlyBodies(const std::set<std::string>& named) {
  auto names = base::files::listFolder(bodies_);
  if (!names) return std::unexpected(StoreFailure{"the bodies cannot be listed: " + names.error().message()});
  bool removed = false;
  for (const auto& name : *names) {
    if (named.contains(name)) continue;
    // Bodies no row names, and the fresh files of writes a stopped process left.
    if (auto gone = base::files::removeItem(bodies_ / name); !gone)
      return std::unexpected(StoreFailure{"body " + name + " cannot be removed: " + gone.error().message()});
    removed = true;
  }
  if (removed) (void)base::files::syncFolder(bodies_);
  return {};
}

}  // namespace tallowmere::service
