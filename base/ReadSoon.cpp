#include "base/ReadSoon.hpp"

#include <fcntl.h>

#include "base/FileDescriptor.hpp"

namespace base::files {

void adviseReadSoon(const Path& path) {
  // Opened without waiting, as a read would be: a pipe under a document's name must not hold us.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() >= 0) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_WILLNEED);
}

}  // namespace base::files
