/*
 * Picks out the temporaries of killed writes by name, then takes the file lock a running write
 * would hold, and unlinks only what it could lock.
 */
#include "base/AbandonedFiles.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace base::files {

bool isTemporaryName(std::string_view name) {
  constexpr std::string_view marker = ".tmp-";
  constexpr std::size_t hexDigits = 6;
  // The shortest name that passes has 13 characters: the dot, one letter, the marker's five and
  // six digits, as in ".a.tmp-0f3B9c".
  if (name.size() < 1 + 1 + marker.size() + hexDigits || name.front() != '.') return false;
  const auto digits = name.substr(name.size() - hexDigits);
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return name.substr(name.size() - hexDigits - marker.size(), marker.size()) == marker;
}

std::int64_t removeAbandonedTemporaries(const Path& folder) {
  auto names = listFolder(folder);
  if (!names) return 0;
  std::int64_t removed = 0;
  for (const auto& name : *names) {
    if (!isTemporaryName(name)) continue;
    const Path path = folder / name;
    // Without O_NONBLOCK, opening a named pipe would wait for a writer. O_NOFOLLOW makes a link
    // fail to open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    // Only a plain file that no write holds, and still the one under the name once the lock is ours.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev &&
        ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace base::files
