#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "service/Store/BodyFolder.hpp"
#include "service/Store/InlineBodies.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere {
class SQLiteConnection;
}

namespace tallowmere::service {

// The embedded store: one SQLite database ("service.sqlite", write-ahead log, every commit synced
// to the disk before it answers but those that may wait for the next, `changeMayWaitForFlush`)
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
  SQLiteServiceStore(std::unique_ptr<SQLiteConnection> database, BodyFolder bodies,
                     std::shared_ptr<InlineBodies> inlineBodies);
  // The size of the body the database keeps under the digest, or none when it keeps none there.
  StoreResult<std::optional<std::size_t>> inlineSize(const std::string& digest);
  // Removes the bodies of the database under these digests.
  StoreResult<void> dropInline(const std::vector<std::string>& digests);
  // Sets the connection's synchronous level for the change: FULL unless it may wait for the next flush.
  StoreResult<void> flushLevelFor(const ServiceChange& change);

  std::unique_ptr<SQLiteConnection> database_;
  BodyFolder bodies_;
  std::shared_ptr<InlineBodies> inline_;
  bool flushing_ = true;  // the connection is at synchronous=FULL
  // The rows a request looks up, on the same file, opened at the first look-up.
  std::mutex lookingUp_;
  std::unique_ptr<SQLiteConnection> lookUps_;
};

}  // namespace tallowmere::service
