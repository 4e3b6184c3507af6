#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "service/Store/BodyFolder.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere {
class SQLiteConnection;
}

namespace tallowmere::service {

// The embedded store: one SQLite database ("service.sqlite", write-ahead log, every commit synced
// to the disk before it answers but those that may wait for the next, `changeMayWaitForFlush`) and
// a folder of bodies ("bodies/", one file per digest, written whole to a fresh file, synced and
// renamed into place), both in a private data folder (0700).
// Bodies live on the disk only: once a commit has written one, every table that names it reads
// it from its file (`SharedBytes::keepInFile`), and the bodies read at start are never loaded.
class SQLiteServiceStore final : public ServiceStore {
 public:
  // Opens (or makes) the store in the folder; the failure says why.
  static StoreResult<std::unique_ptr<SQLiteServiceStore>> open(const std::filesystem::path& folder);
  ~SQLiteServiceStore() override;

  StoreResult<std::vector<ServiceRow>> rows() override;
  StoreResult<void> commit(const ServiceChange& change) override;
  // Through a connection of its own, so that the commit thread's stays its own.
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
  SQLiteServiceStore(std::unique_ptr<SQLiteConnection> database, BodyFolder bodies);
  // Sets the connection's synchronous level for the change: FULL unless it may wait for the next flush.
  StoreResult<void> flushLevelFor(const ServiceChange& change);

  std::unique_ptr<SQLiteConnection> database_;
  BodyFolder bodies_;
  bool flushing_ = true;  // the connection is at synchronous=FULL
  // The rows a request looks up, on the same file, opened at the first look-up.
  std::mutex lookingUp_;
  std::unique_ptr<SQLiteConnection> lookUps_;
};

}  // namespace tallowmere::service
