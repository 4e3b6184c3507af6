#include "service/Store/SQLiteServiceStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"
#include "base/FolderSync.hpp"
#include "base/UUID.hpp"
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

// The size of a body file, refusing anything but a plain file (never through a link).
StoreResult<std::size_t> sqliteStoreBodySize(const std::filesystem::path& file) {
  base::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(StoreFailure{"body " + file.filename().string() + " cannot be opened"});
  struct stat facts {};
  if (::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode))
    return std::unexpected(StoreFailure{"body " + file.filename().string() + " is not a file"});
  return static_cast<std::size_t>(facts.st_size);
}

// Writes the body whole to a fresh file beside its place, a window at a time (a body of many
// pieces, such as a recording joined from its parts, is never copied whole into memory), syncs
// it and renames it into place; the folder's entry is synced by the caller.
StoreResult<void> sqliteStoreWriteBody(const std::filesystem::path& file, const SharedBytes& bytes) {
  const auto fresh = file.parent_path() / ("." + file.filename().string() + "." + base::UUID::random().text());
  const auto failed = [&](const std::string& what) {
    ::unlink(fresh.c_str());
    return std::unexpected(StoreFailure{"body " + file.filename().string() + " cannot be " + what + ": " +
                                        std::strerror(errno)});
  };
  base::FileDescriptor fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::unexpected(StoreFailure{"body " + file.filename().string() + " cannot be made"});
  constexpr std::size_t window = 4 << 20;
  for (std::size_t from = 0; from < bytes.size(); from += window) {
    const auto piece = bytes.copy(from, std::min(bytes.size(), from + window));
    if (piece.empty()) return failed("read");
    for (std::size_t done = 0; done < piece.size();) {
      const auto count = ::write(fd.get(), piece.data() + done, piece.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return failed("written");
      done += static_cast<std::size_t>(count);
    }
  }
  if (::fsync(fd.get()) != 0) return failed("synced");
  if (::rename(fresh.c_str(), file.c_str()) != 0) return failed("renamed");
  return {};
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

StoreResult<bool> SQLiteServiceStore::writeBody(const ServiceBody& body) {
  if (!sqliteStoreIsDigest(body.digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  const auto file = bodies_ / body.digest;
  struct stat facts {};
  // The same digest is the same bytes: a body kept already is kept.
  if (::lstat(file.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
      static_cast<std::size_t>(facts.st_size) == body.bytes.size())
    return false;
  if (auto written = sqliteStoreWriteBody(file, body.bytes); !written) return std::unexpected(written.error());
  return true;
}

StoreResult<void> SQLiteServiceStore::commit(const ServiceChange& change) {
  bool wrote = false;
  for (const auto& body : change.bodies) {
    auto written = writeBody(body);
    if (!written) return std::unexpected(written.error());
    wrote = wrote || *written;
  }
  // The new names are on the disk before any row names them.
  if (wrote) {
    if (auto synced = base::files::syncFolder(bodies_); !synced)
      return std::unexpected(StoreFailure{"the bodies folder cannot be synced: " + synced.error().message()});
  }
  // Every body is in its file now: whoever holds it reads it from there and its memory goes.
  for (const auto& body : change.bodies) body.bytes.keepInFile((bodies_ / body.digest).string());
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
  const auto file = bodies_ / digest;
  auto size = sqliteStoreBodySize(file);
  if (!size) return std::unexpected(size.error());
  // Read from its file whenever it is asked for, never held: checked here a window at a time.
  auto kept = SharedBytes::inFile(file.string(), *size);
  if (stateRows::digestOf(kept) != digest) return std::unexpected(StoreFailure{"body " + digest + " does not match its digest"});
  return kept;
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
