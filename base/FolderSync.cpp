#include "base/FolderSync.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/FileDescriptor.hpp"

namespace base::files {

FileResult<void> syncFolder(const Path& folder) {
  const Path where = folder.empty() ? Path(".") : folder;
  FileDescriptor fd(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.isOpen()) return std::unexpected(FileError{errno, "flush folder", where.string()});
  // Some file systems cannot flush a folder at all (EINVAL): there is nothing more to do there.
  if (::fsync(fd.get()) != 0 && errno != EINVAL)
    return std::unexpected(FileError{errno, "flush folder", where.string()});
  return {};
}

}  // namespace base::files
