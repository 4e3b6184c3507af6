#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "service/Store/BodyFolder.hpp"
#include "service/Store/InlineBodies.hpp"
#include "service/Store/ServiceStore.hpp"

struct sqlite3_file;

namespace tallowmere {
class SQLiteConnection;
}

namespace tallowmere::service {

// The embedded store: one SQLite database ("service.sqlite", write-ahead log; a commit writes the
// log and `flush`, on a thread and connection of its own, syncs it, so that the next group is
// written while the disk takes the last)
// keeping the rows and the small bodies (`InlineBodies`: up to `InlineBodies::largest`, in the
// commit's own transaction), and a folder of the larger bodies ("bodies/", one file per digest,
// written whole to a fresh file, synced and renamed into place), both in a private data folder
// (0700). A body of an older store stays where it was written, a file, whatever its size.
// Bodies live on the disk only: once a commit has written one, every table that names it reads
// it from its row or its file (`SharedBytes::keepBy`), and the bodies read at start are never
// loaded (a start finds a row's body by its length, a file's by its size).
class SQLiteServiceStore final : public ServiceStore {
 public:
  // Opens (or makes) the store in the folder; the failure says why.
  static StoreResult<std::unique_ptr<SQLiteServiceStore>> open(const std::filesystem::path& folder);
  ~SQLiteServiceStore() override;

  StoreResult<std::vector<ServiceRow>> rows() override;
  StoreResult<void> commit(const ServiceChange& change) override;
  bool flushesApart() const override { return true; }
  StoreResult<void> flush() override;
  // Through a connection of its own, so that the commits' one stays theirs.
  StoreResult<std::optional<std::string>> row(const std::string& table, const std::string& key) override;
  StoreResult<SharedBytes> body(const std::string& digest) override;
  StoreResult<SharedBytes> keptBody(const std::string& digest) override;
  StoreResult<void> writeAhead(const SharedBytes& bytes) override;
  StoreResult<void> keepOnlyBodies(const std::set<std::string>& named) override;
  StoreResult<void> dropBodies(const std::set<std::string>& digests) override;
  // The database's user_version.
  StoreResult<int> schema() override;
  StoreResult<void> markSchema() override;

 private:
  SQLiteServiceStore(std::filesystem::path folder, std::unique_ptr<SQLiteConnection> database, BodyFolder bodies,
                     std::shared_ptr<InlineBodies> inlineBodies);
  // The size of the body the database keeps under the digest, or none when it keeps none there.
  StoreResult<std::optional<std::size_t>> inlineSize(const std::string& digest);
  // Removes the bodies of the database under these digests.
  StoreResult<void> dropInline(const std::vector<std::string>& digests);
  // The log's file as the flushing connection holds it, opened at the first flush.
  StoreResult<void> openLogForFlushes();

  std::unique_ptr<SQLiteConnection> database_;
  BodyFolder bodies_;
  std::shared_ptr<InlineBodies> inline_;
  std::filesystem::path folder_;
  // The flushing thread's own: a connection on the same file and its handle of the log (the same
  // file the commits write, so syncing it carries every commit written before).
  std::unique_ptr<SQLiteConnection> flushes_;
  sqlite3_file* log_ = nullptr;
  // Pages in the log after the last commit, as SQLite tells the committing thread, and as many as the
  // flushing thread's last checkpoint found there: the log is folded back into the database on the
  // flushing thread, beside the commits, and by the committing thread only when it grows long.
  std::atomic<int> logPages_ = 0;
  int checkpointedAt_ = 0;
  // The rows a request looks up, on the same file, opened at the first look-up.
  std::mutex lookingUp_;
  std::unique_ptr<SQLiteConnection> lookUps_;
};

}  // namespace tallowmere::service
