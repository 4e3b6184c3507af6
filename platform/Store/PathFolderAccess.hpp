#pragma once

#include <map>
#include <mutex>

#include "core/Recordings/FolderAccess.hpp"

namespace tallowmere::platform {

// Folder bookmarks on Linux, where a program needs no permission to go back into a folder: a
// bookmark is the folder's absolute path with the device and inode it had when it was made
// (a small JSON object). It is stale when a folder still stands at the path but is no longer
// the same one. Access holds are only counted, so that every start is still matched by a stop.
class PathFolderAccess final : public FolderAccess {
 public:
  std::optional<std::filesystem::path> resolve(base::ByteView bookmark) const override;
  std::optional<base::Bytes> renewed(base::ByteView bookmark) const override;
  std::optional<base::Bytes> makeBookmark(const std::filesystem::path& folder) const override;
  bool startAccess(const std::filesystem::path& location) override;
  void stopAccess(const std::filesystem::path& location) override;

  // How many accesses are open now, over all locations.
  int openAccesses() const;

 private:
  mutable std::mutex lock_;
  std::map<std::filesystem::path, int> holds_;
};

}  // namespace tallowmere::platform
