#include "base/Files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/FileDescriptor.hpp"
#include "base/FolderSync.hpp"
#include "base/Hex.hpp"
#include "base/Random.hpp"

namespace base::files {

namespace {

FileError errorFrom(int code, std::string operation, const Path& path) {
  return FileError{code, std::move(operation), path.string()};
}

std::unexpected<FileError> failure(std::string operation, const Path& path) {
  return std::unexpected(errorFrom(errno, std::move(operation), path));
}

// Creates a file of a fresh name ".name.tmp-XXXXXX" beside `path`, exclusively, with the mode
// every new file gets here (0666 less the person's umask, or the folder's default ACL), so that a
// file written for the first time is no more open than the person asked for. Answers the
// descriptor, or -1 with errno set.
//
// The file is locked from here to its rename: a scan that clears away the temporary files of
// writes a crash cut short (`removeAbandonedTemporaries`) leaves it alone. Such a scan may still
// take a file in the moment between its making and its lock; then the file is gone from the
// folder once the lock is ours, and another name is tried.
int createBeside(const Path& path, Path& temporary, int& lock, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path.parent_path() / ("." + path.filename().string() + ".tmp-" + hex::encode(randomBytes(3)));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fd;
    }
    // The lock sits on a reading descriptor of its own, so that letting it go after the rename
    // tells a folder watch nothing was written.
    lock = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (lock >= 0 && ::flock(lock, LOCK_EX) == 0 && ::fstat(lock, &info) == 0 && info.st_nlink > 0) return fd;
    if (lock >= 0) ::close(lock);
    lock = -1;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::string FileError::message() const { return operation + " " + path + ": " + std::strerror(code); }
bool FileError::isNotFound() const { return code == ENOENT; }
bool FileError::isNoSpace() const { return code == ENOSPC || code == EDQUOT; }

FileResult<Bytes> readFile(const Path& path) {
  // Opened without waiting, and only a file or folder is read: a pipe or device found under a
  // document's name (folders others can write into hold anything) would hold the reader forever.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return failure("open", path);
  Bytes content;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure("inspect", path);
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return std::unexpected(errorFrom(EINVAL, "read", path));
  if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > readLimit)
    return std::unexpected(errorFrom(EFBIG, "read", path));
  if (info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return failure("read", path);
    }
    if (count == 0) break;
    if (content.size() + static_cast<std::size_t>(count) > readLimit)  // it grew while read
      return std::unexpected(errorFrom(EFBIG, "read", path));
    content.insert(content.end(), buffer, buffer + count);
  }
  return content;
}

FileResult<std::string> readText(const Path& path) {
  auto bytes = readFile(path);
  if (!bytes) return std::unexpected(bytes.error());
  return textOf(*bytes);
}

FileResult<void> writeAtomically(const Path& path, ByteView content, Durability durability, Access access) {
  Path temporary;
  int lockDescriptor = -1;
  const bool ownerOnly = access == Access::ownerOnly;
  FileDescriptor fd(createBeside(path, temporary, lockDescriptor, ownerOnly ? 0600 : 0666));
  if (fd.get() < 0) return failure("create temporary file for", path);
  FileDescriptor lockHolder(lockDescriptor);  // kept over the rename

  auto abandon = [&](const char* operation, int code = errno) {
    auto error = errorFrom(code, operation, path);
    ::unlink(temporary.c_str());
    return std::unexpected(error);
  };

  // A replaced file keeps its mode; a new one has the mode it was created with. An owner-only
  // file is 0600 outright, whatever the file it replaces or the creation mask.
  struct stat existing {};
  if (ownerOnly) {
    if (::fchmod(fd.get(), 0600) != 0) return abandon("set mode of");
  } else if (::stat(path.c_str(), &existing) == 0 && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
    return abandon("set mode of");
  }
  if (auto written = writeAll(fd.get(), content.data(), content.size()); !written)
    return abandon("write", written.error().number);
  if (durability == Durability::synced && ::fsync(fd.get()) != 0) return abandon("flush");
  if (auto closed = fd.close(); !closed) return abandon("close", closed.error().number);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon("replace");
  // The new content is in place; a folder that cannot be flushed may still lose the rename to a
  // power cut, which the caller must hear of.
  if (durability == Durability::synced) return syncFolder(path.parent_path());
  return {};
}

FileResult<void> writeAtomically(const Path& path, std::string_view content, Durability durability, Access access) {
  return writeAtomically(path, viewOf(content), durability, access);
}

FileResult<std::vector<std::string>> listFolder(const Path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return failure("list", folder);
  std::vector<std::string> names;
  errno = 0;
  while (auto* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  int code = errno;
  ::closedir(dir);
  if (code != 0) return std::unexpected(errorFrom(code, "list", folder));
  std::sort(names.begin(), names.end());
  return names;
}

FileResult<void> makeFolders(const Path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(errorFrom(error.value(), "make folder", folder));
  return {};
}

FileResult<void> moveItem(const Path& from, const Path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return failure("move " + from.string() + " to", to);
  return {};
}

namespace {

// For file systems without a no-replace rename (NFS, older FUSE ones), which answer EINVAL or
// ENOSYS. Each step still fails with EEXIST when anything is at `to`: a file gets a second name by
// link() and loses its first; a folder claims `to` by making an empty folder there and then renames
// over that empty folder of its own. Either way out, what was at `from` stays there whole.
FileResult<void> moveByClaimingTheName(const Path& from, const Path& to) {
  const std::string operation = "move " + from.string() + " to";
  struct stat source {};
  if (::lstat(from.c_str(), &source) != 0) return failure(operation, from);
  if (S_ISDIR(source.st_mode)) {
    if (::mkdir(to.c_str(), 0700) != 0) return failure(operation, to);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      auto error = errorFrom(errno, operation, to);
      ::rmdir(to.c_str());
      return std::unexpected(error);
    }
    return {};
  }
  if (::link(from.c_str(), to.c_str()) != 0) return failure(operation, to);
  if (::unlink(from.c_str()) != 0) {
    auto error = errorFrom(errno, operation, from);
    ::unlink(to.c_str());
    return std::unexpected(error);
  }
  return {};
}

}  // namespace

FileResult<void> moveWithoutReplacing(const Path& from, const Path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno == EINVAL || errno == ENOSYS) return moveByClaimingTheName(from, to);
  return failure("move " + from.string() + " to", to);
}

FileResult<void> removeItem(const Path& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  if (error && error.value() != ENOENT) return std::unexpected(errorFrom(error.value(), "remove", path));
  return {};
}

bool exists(const Path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace base::files
