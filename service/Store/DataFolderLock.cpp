#include "service/Store/DataFolderLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace tallowmere::service {

namespace {

// "1234 on box": the holder's words, read back from its file; empty when it has not written them
// yet (or they are not a process's).
std::string dataFolderLockHolder(int fd) {
  char text[256] = {};
  const auto count = ::pread(fd, text, sizeof(text) - 1, 0);
  if (count <= 0) return {};
  std::string holder(text, static_cast<std::size_t>(count));
  while (!holder.empty() && holder.back() == '\n') holder.pop_back();
  const bool plain = std::all_of(holder.begin(), holder.end(), [](char c) { return c >= ' ' && c <= '~'; });
  return plain ? holder : std::string();
}

std::string dataFolderLockThisHolder() {
  char host[256] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0) host[0] = '\0';
  return std::to_string(::getpid()) + (host[0] ? std::string(" on ") + host : std::string()) + "\n";
}

}  // namespace

StoreResult<DataFolderLock> DataFolderLock::take(const std::filesystem::path& folder) {
  const auto path = folder / fileName;
  const auto failed = [&](const std::string& what) {
    return std::unexpected(StoreFailure{path.string() + " " + what + ": " + std::strerror(errno)});
  };
  base::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.isOpen()) return failed("cannot be opened");
  struct stat facts {};
  if (::fstat(file.get(), &facts) != 0) return failed("cannot be read");
  if (!S_ISREG(facts.st_mode) || facts.st_uid != ::geteuid())
    return std::unexpected(StoreFailure{path.string() + " is not a plain file of this user"});
  // A lock of the open file, not of the process: a second take in the same process is refused
  // too, and on NFS the kernel makes it a lock the server holds for every client.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return failed("cannot be locked");
    const auto holder = dataFolderLockHolder(file.get());
    return std::unexpected(StoreFailure{
        "another tallowmere-service" + (holder.empty() ? std::string() : " (process " + holder + ")") +
        " keeps its data in " + folder.string() + ": stop it first, or give this one a data folder of its own"});
  }
  const auto holder = dataFolderLockThisHolder();
  if (::ftruncate(file.get(), 0) != 0) return failed("cannot be written");
  if (auto written =
          base::writeAllAt(file.get(), reinterpret_cast<const std::uint8_t*>(holder.data()), holder.size(), 0);
      !written) {
    errno = written.error().number;
    return failed("cannot be written");
  }
  return DataFolderLock(std::move(file));
}

}  // namespace tallowmere::service
