#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/Bytes.hpp"
#include "base/Files.hpp"

namespace base {
class FileLocks;
}  // namespace base

namespace tallowmere {

class DiskSpace;
class FolderAccess;
class Trash;

// How the program reaches files outside its data folder and writes its own: folder access, the
// trash, free space, the one writer of whole files and the locks shared by every writer.
struct FileEnvironment {
  std::shared_ptr<FolderAccess> folders;
  std::shared_ptr<Trash> trash;
  std::shared_ptr<DiskSpace> disk;
  std::function<base::files::FileResult<void>(base::ByteView, const std::filesystem::path&)> writeFile;
  // Blocks for that many seconds on the monotonic clock.
  std::function<void(double seconds)> copySleep;
  std::optional<double> importHoldSeconds;
  bool watchesRecordingFolders = false;
  // Fixed: set by `make` only. The one lock per file for every writer of a file that several
  // parts of the program change (a record's details, its working result, its transcript).
  std::shared_ptr<base::FileLocks> fileLocks;
};

}  // namespace tallowmere
