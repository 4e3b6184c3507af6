#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "service/Store/ServiceStore.hpp"
#include "service/Store/SpareFiles.hpp"

namespace tallowmere::service {

// A private folder of bodies, one file per body named by the digest of its bytes: written whole to
// a fresh file, synced and renamed into place (the folder synced too), never read or written
// through a link. The SQLite store keeps its larger bodies in one (its small ones in its database,
// `InlineBodies`); the PostgreSQL store may keep them in one that several computers share.
class BodyFolder {
 public:
  // Makes the folder private (0700, this user's, not a link) or says why it cannot be.
  static StoreResult<BodyFolder> open(const std::filesystem::path& folder);

  // The bodies on the disk, and their names in the folder synced, before it answers; a body kept
  // already (the same digest) is not written again. Every holder of a body then reads it from its
  // file (`SharedBytes::keepInFile`) and its memory goes.
  StoreResult<void> write(const std::vector<ServiceBody>& bodies) const;
  // One body, on the disk under its digest with its name synced before it answers (unless it is
  // kept already), read from there by every holder afterwards; safe beside `write` on another
  // thread (each file is made under a fresh name and renamed into place). Bodies written ahead at
  // once share the folder's syncs: one begun after a body's rename covers it, so that many
  // requests' bodies cost one sync of their names, and none of it falls to the commit.
  StoreResult<void> writeAhead(const SharedBytes& bytes) const;
  // The body under the digest, read whole here to check it and from its file whenever it is asked
  // for afterwards; a failure when there is none or it does not match its digest.
  StoreResult<SharedBytes> read(const std::string& digest) const;
  // The same found by its file's size alone (a start reads what the tables cost, never the bodies):
  // checked against its digest when it is first read, once for this process (`SharedBytes::inFile`
  // with a check), so that bytes that do not match are never read as the body.
  StoreResult<SharedBytes> readKept(const std::string& digest) const;
  // Removes every file whose name is not in `named`: bodies no row names, and the fresh files of
  // writes a stopped process left (its caller holds the folder's `DataFolderLock`, so no process
  // writes there any more); the lock's own file stays.
  StoreResult<void> keepOnly(const std::set<std::string>& named) const;
  // Removes the bodies under these digests (a name that is no body's is left alone).
  StoreResult<void> drop(const std::set<std::string>& digests) const;

  const std::filesystem::path& path() const { return folder_; }

 private:
  // The folder as the keeper of the bytes its files hold, shared by every copy of the folder and
  // every body read from it (each holds its digest and this, never the folder's path).
  struct Files;
  // The folder's syncs, shared by every copy of it: each body renamed into place is counted, and a
  // sync that began once `renamed` had reached a count covers every rename up to it. The digests
  // being written ahead are noted, so that a commit that names one waits for it instead of
  // writing and syncing the same file again beside it.
  struct Syncs {
    std::mutex lock;
    std::condition_variable ended;
    std::uint64_t renamed = 0;
    std::uint64_t syncedUpTo = 0;
    bool syncing = false;
    std::multiset<std::string> writingAhead;
  };
  // Spare files a write takes instead of making one; a few more than the writes usually at once.
  static constexpr std::size_t spareFiles = 32;
  explicit BodyFolder(std::shared_ptr<Files> files);
  StoreResult<void> writeAheadNow(const std::string& digest, const SharedBytes& bytes) const;
  // Returns once no write ahead of the digest is under way.
  void awaitWriteAhead(const std::string& digest) const;
  // The count of renames once `more` are added to it.
  std::uint64_t renamedNow(std::size_t more) const;
  // Waits until a sync of the folder that began after that many renames has ended, making one
  // when none is under way.
  StoreResult<void> syncNames(std::uint64_t renamed) const;
  std::filesystem::path folder_;
  std::shared_ptr<Files> files_;
  std::shared_ptr<Syncs> syncs_;
  std::shared_ptr<SpareFiles> spares_;
};

// Whether the text is a body's name: the lower-case hex SHA-256 of its bytes.
bool isBodyDigest(const std::string& name);

}  // namespace tallowmere::service
