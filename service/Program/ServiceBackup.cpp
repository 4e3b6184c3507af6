/*
 * Copies a live SQLite data folder in an order that keeps the copy whole. service.json is read
 * first, to refuse a PostgreSQL store; then the target is checked and made, the database is
 * snapshotted, and the bodies are gathered from the snapshot's rows, not from the live ones. The
 * folder's own files follow, and the target is synced at the end. The first failure ends the run
 * with a text and leaves in the target what was already copied, so another try needs an empty
 * folder again.
 */
#include "service/Program/ServiceBackup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"
#include "base/FolderSync.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "service/Program/ServiceConfig.hpp"
#include "service/Store/BodyFolder.hpp"
#include "service/Store/PrivateFolder.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

namespace {

using Failure = std::unexpected<std::string>;

// Reads errno, so it has to be called straight after the call that failed. `what` completes the
// sentence "cannot be …".
std::string backupErrno(const std::filesystem::path& path, const char* what) {
  return path.string() + " cannot be " + what + ": " + std::strerror(errno);
}

// The target is new or empty, and not inside the data folder (which the backup never writes).
std::expected<void, std::string> backupTargetReady(const std::filesystem::path& folder,
                                                   const std::filesystem::path& target) {
  std::error_code failed;
  // weakly_canonical resolves links and dots in the part of a path that exists and accepts a tail
  // that does not, so a target still to be made can be compared too.
  const auto live = std::filesystem::weakly_canonical(folder, failed);
  const auto copy = std::filesystem::weakly_canonical(target, failed);
  if (failed) return Failure(target.string() + " cannot be resolved: " + failed.message());
  // Compares whole path parts, not characters: /data against /data/copy uses up every part of
  // `live` and is refused, as is /data itself, while /data2 differs in its last part and passes.
  const auto [inLive, _] = std::mismatch(live.begin(), live.end(), copy.begin(), copy.end());
  if (inLive == live.end())
    return Failure(target.string() + " is inside the data folder " + folder.string() +
                   ": a backup goes into a folder of its own");
  struct stat facts {};
  // lstat reports a link as a link, so a link named as the target is refused even when it leads to
  // an empty folder. When nothing can be found there, makePrivateFolder decides.
  if (::lstat(target.c_str(), &facts) == 0) {
    if (!S_ISDIR(facts.st_mode))
      return Failure(target.string() + " is not a folder: a backup goes into a new or empty one");
    auto names = base::files::listFolder(target);
    if (!names) return Failure(target.string() + " cannot be listed: " + names.error().message());
    if (!names->empty())
      return Failure(target.string() + " is not empty (it holds " + names->front() +
                     "): a backup goes into a new or empty folder");
  }
  return makePrivateFolder(target);
}

// The bytes of `from` in a new private file `to`, synced.
std::expected<void, std::string> backupCopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  base::FileDescriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!source.isOpen()) return Failure(backupErrno(from, "read"));
  // O_EXCL turns a file already there into a failure, so nothing is overwritten, and the mode
  // keeps others out from the moment the file exists.
  base::FileDescriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!copy.isOpen()) return Failure(backupErrno(to, "made"));
  char buffer[1 << 16];
  for (;;) {
    const auto got = ::read(source.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure(backupErrno(from, "read"));
    if (got == 0) break;
    // write may take fewer bytes than it is offered: with 65536 read and 40000 written, the next
    // round offers the remaining 25536 from buffer + 40000.
    for (ssize_t put = 0; put < got;) {
      const auto wrote = ::write(copy.get(), buffer + put, static_cast<std::size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return Failure(backupErrno(to, "written"));
      put += wrote;
    }
  }
  // This makes the bytes last; the new name lasts only once its folder is synced, which
  // backupBodies and backupOwnFiles do after copying.
  if (::fsync(copy.get()) != 0) return Failure(backupErrno(to, "synced"));
  return {};
}

// For a file that SQLite wrote through descriptors of its own: it is opened again just to be
// synced.
std::expected<void, std::string> backupSyncFile(const std::filesystem::path& file) {
  base::FileDescriptor opened(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.isOpen() || ::fsync(opened.get()) != 0) return Failure(backupErrno(file, "synced"));
  return {};
}

// What the snapshot holds: its rows, and the sizes of the bodies it keeps beside them.
struct BackupSnapshot {
  std::vector<ServiceRow> rows;
  std::map<std::string, std::size_t> bodies;
};

// The snapshot of the database as one consistent file, synced, and what it holds.
std::expected<BackupSnapshot, std::string> backupDatabase(const std::filesystem::path& folder,
                                                          const std::filesystem::path& target) {
  const auto live = folder / "service.sqlite";
  struct stat facts {};
  if (::lstat(live.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode))
    return Failure(live.string() + " is not a file: the folder keeps no SQLite store");
  auto database = SQLiteConnection::open(live.string(), true);
  if (!database)
    return Failure(live.string() + " cannot be opened (SQLite " + std::to_string(database.error().status) + ")");
  const auto copy = target / "service.sqlite";
  // VACUUM INTO writes the committed state as one read transaction sees it, while the service may
  // go on writing. It refuses a destination that already has content, which the empty target rules
  // out. The path is bound as a parameter, so a quote in it needs no escaping.
  if (auto copied = (*database)->run("VACUUM INTO ?", {copy.string()}); !copied)
    return Failure(live.string() + " cannot be copied: " + "SQLite " + std::to_string(copied.error().status));
  if (auto synced = backupSyncFile(copy); !synced) return Failure(synced.error());
  // From here on the copy is read, not the live database, so that the rows and the list of bodies
  // describe the same moment.
  auto snapshot = SQLiteConnection::open(copy.string(), true);
  if (!snapshot)
    return Failure(copy.string() + " cannot be opened (SQLite " + std::to_string(snapshot.error().status) + ")");
  BackupSnapshot held;
  auto read = (*snapshot)->each("SELECT tbl, key, value FROM rows", {}, [&](const SQLiteRow& row) {
    // A column that gives no text becomes an empty string, not a failure.
    held.rows.push_back({std::string(row[0].text().value_or("")), std::string(row[1].text().value_or("")),
                         std::string(row[2].text().value_or(""))});
  });
  if (!read) return Failure(copy.string() + " cannot be read: " + "SQLite " + std::to_string(read.error().status));
  // A store written before small bodies were kept in the database has no such table.
  auto kept = (*snapshot)->scalar("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'bodies'");
  if (!kept) return Failure(copy.string() + " cannot be read: " + "SQLite " + std::to_string(kept.error().status));
  // Asking the schema first avoids a SELECT that would fail without the table. `bodies` then stays
  // empty, and each body the rows name is looked for as a file.
  if (!*kept) return held;
  read = (*snapshot)->each("SELECT digest, size FROM bodies", {}, [&](const SQLiteRow& row) {
    held.bodies.emplace(std::string(row[0].text().value_or("")),
                        static_cast<std::size_t>(row[1].integer().value_or(0)));
  });
  if (!read) return Failure(copy.string() + " cannot be read: " + "SQLite " + std::to_string(read.error().status));
  return held;
}

// Every body the rows name, a hard link where both folders are on one file system (a body's file is
// never changed once named), a synced copy otherwise; how many were linked.
std::expected<std::size_t, std::string> backupBodies(const std::set<std::string>& named,
                                                     const std::filesystem::path& from,
                                                     const std::filesystem::path& to) {
  if (auto made = makePrivateFolder(to); !made) return Failure(made.error());
  std::size_t linked = 0;
  for (const auto& digest : named) {
    const auto source = from / digest;
    const auto copy = to / digest;
    // A linked body shares its bytes, owner and mode with the live file, so a write in place to
    // either would show in both. Only the name is new, and the folder sync after the loop makes it
    // last.
    if (::link(source.c_str(), copy.c_str()) == 0) {
      ++linked;
      continue;
    }
    if (errno == ENOENT) return Failure("the body " + digest + " that a row names is not in " + from.string());
    // These three mean that a link is impossible here though a copy may still work: another file
    // system, links not permitted, or a file at its limit of links. Any other error, a name
    // already taken included, ends the backup.
    if (errno != EXDEV && errno != EPERM && errno != EMLINK) return Failure(backupErrno(copy, "linked"));
    if (auto copied = backupCopyFile(source, copy); !copied) return Failure(copied.error());
  }
  if (auto synced = base::files::syncFolder(to); !synced)
    return Failure(to.string() + " cannot be synced: " + synced.error().message());
  return linked;
}

// service.json and each file it names inside the folder (the certificate, the key, secrets' files).
std::expected<std::vector<std::filesystem::path>, std::string> backupOwnFiles(const std::filesystem::path& folder,
                                                                              const std::filesystem::path& target,
                                                                              const ServiceConfig& config) {
  std::vector<std::filesystem::path> files{"service.json"};
  // The certificate and key are wrapped in optionals only so that one loop can take all six. An
  // absolute path is left out, and a relative one with no file behind it is skipped, such as a
  // certificate not yet made.
  for (const auto& named : {std::optional(config.certificate), std::optional(config.key), config.smtpPasswordFile,
                            config.smtpCertificate, config.transcriptionKeyFile, config.transcriptionCertificate})
    if (named && named->is_relative() && base::files::exists(folder / *named)) files.push_back(*named);
  for (const auto& file : files) {
    // A file named as "tls/key.pem" needs target/tls first; for service.json the parent is the
    // target itself.
    if (auto made = makePrivateFolder((target / file).parent_path()); !made) return Failure(made.error());
    if (auto copied = backupCopyFile(folder / file, target / file); !copied) return Failure(copied.error());
    if (auto synced = base::files::syncFolder((target / file).parent_path()); !synced)
      return Failure(target.string() + " cannot be synced: " + synced.error().message());
  }
  return files;
}

}  // namespace

std::expected<ServiceBackupDone, std::string> backUpServiceFolder(const std::filesystem::path& folder,
                                                                  const std::filesystem::path& target) {
  auto text = base::files::readText(folder / "service.json");
  if (!text)
    return Failure((folder / "service.json").string() + " cannot be read (" + text.error().message() +
                   "): not a data folder of tallowmere-service");
  auto config = readServiceConfig(*text);
  if (!config) return Failure((folder / "service.json").string() + ": " + config.error());
  // Refused before the target is touched, so that a PostgreSQL setup leaves no folder behind.
  if (config->database)
    return Failure(
        "the rows are kept in PostgreSQL: back them up with pg_dump, then the folder of bodies "
        "(docs/service.md, \"Backup, restore, upgrade\")");
  if (auto ready = backupTargetReady(folder, target); !ready) return Failure(ready.error());
  auto snapshot = backupDatabase(folder, target);
  if (!snapshot) return Failure(snapshot.error());
  // Only the names are wanted: each body stays in its row or its file, unread.
  const auto bodies = folder / "bodies";
  // The tables are built only to learn which digests the rows name. The callback looks in the
  // snapshot's own bodies first and among the body files second. The path it gives for a body in
  // the database leads below service.sqlite, where no file can be, so nothing here may read those
  // bytes.
  const auto loaded =
      stateRows::tables(snapshot->rows, [&](const std::string& digest) -> std::expected<SharedBytes, std::string> {
        // Named by its size alone, never read.
        if (const auto held = snapshot->bodies.find(digest); held != snapshot->bodies.end())
          return SharedBytes::inFile((folder / "service.sqlite" / "bodies" / digest).string(), held->second);
        struct stat facts {};
        // A link or a folder under the digest's name counts as missing too.
        if (::lstat((bodies / digest).c_str(), &facts) != 0 || !S_ISREG(facts.st_mode))
          return std::unexpected("missing");
        return SharedBytes::inFile((bodies / digest).string(), static_cast<std::size_t>(facts.st_size));
      });
  ServiceBackupDone done;
  done.rows = snapshot->rows.size();
  done.bodies = loaded.bodies.size();
  // The bodies in the snapshot's rows are copied with it; the files are the rest.
  std::set<std::string> inFiles;
  // With 10 bodies named and 7 of them in the snapshot, inDatabase becomes 7 and 3 digests go on
  // to backupBodies; if it links 2 of those, the third was copied.
  for (const auto& digest : loaded.bodies)
    if (snapshot->bodies.contains(digest))
      ++done.inDatabase;
    else
      inFiles.insert(digest);
  auto linked = backupBodies(inFiles, bodies, target / "bodies");
  if (!linked) return Failure(linked.error());
  done.linked = *linked;
  auto files = backupOwnFiles(folder, target, *config);
  if (!files) return Failure(files.error());
  done.files = std::move(*files);
  // The target was synced after service.json was copied, but a folder such as tls made later adds
  // a name to it, so it is synced once more before success is reported.
  if (auto synced = base::files::syncFolder(target); !synced)
    return Failure(target.string() + " cannot be synced: " + synced.error().message());
  return done;
}

}  // namespace tallowmere::service
