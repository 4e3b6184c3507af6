#include "base/FolderSync.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace base::files {

FileResult<void> syncFolder(const Path& folder) {
  const Path where = folder.empty() ? Path(".") : folder;
  int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(FileError{errno, "flush folder", where.string()});
  // Some file systems cannot flush a folder at all (EINVAL): there is nothing more to do there.
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  const int code = errno;
  ::close(fd);
  if (!flushed) return std::unexpected(FileError{code, "flush folder", where.string()});
  return {};
}

}  // namespace base::files
