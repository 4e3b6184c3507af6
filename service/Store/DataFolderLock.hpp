#pragma once

#include <filesystem>

#include "base/FileDescriptor.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere::service {

// The hold one service has on a folder it keeps its store in, for as long as it runs: a lock
// (flock) on the file "tallowmere-service.lock" in the folder. Two services on one folder would
// both acknowledge writes, and the start of the second would remove the bodies the first is still
// writing, so the second start is refused before it reads or removes anything. The kernel lets the
// lock go when its process ends, however it ends (kill -9 included): a file left behind stops no
// later start. The file holds its holder's process id and host, for the refusal's words.
class DataFolderLock {
 public:
  static constexpr const char* fileName = "tallowmere-service.lock";

  // Takes the folder's lock at once, or says that another service holds it (which process, on
  // which host) or why the lock cannot be taken. The folder exists already.
  static StoreResult<DataFolderLock> take(const std::filesystem::path& folder);

 private:
  explicit DataFolderLock(base::FileDescriptor file) : file_(std::move(file)) {}
  base::FileDescriptor file_;
};

}  // namespace tallowmere::service
