#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tallowmere::service::testing {

// A tmpfs of a few megabytes the test mounts (as root) and fills up: the disk a store is kept on.
class SmallDisk {
 public:
  explicit SmallDisk(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=6m,mode=0755") != 0)
      failure = std::string("a tmpfs cannot be mounted: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (failure.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  // Writes a filler file until the disk has no room left.
  void fill() {
    const auto filler = folder_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    for (const std::size_t piece : {65536u, 4096u, 512u, 1u}) {
      const std::vector<char> bytes(piece, 'f');
      while (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(piece)) {
      }
    }
    ::fsync(fd);
    ::close(fd);
  }
  void makeRoom() { std::filesystem::remove(folder_ / "filler"); }
  // Makes the folder a PostgreSQL tablespace on the disk lives in: owned by the server's own user,
  // who passes through `above` (the test's folder, which holds the disk) to it.
  void makeTablespaceFolder(const std::filesystem::path& above) {
    std::filesystem::create_directories(tablespaceFolder());
    ::chmod(above.c_str(), 0711);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(tablespaceFolder().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(tablespaceFolder().c_str(), 0700), 0);
  }
  std::filesystem::path tablespaceFolder() const { return folder_ / "tablespace"; }
  const std::filesystem::path& folder() const { return folder_; }
  std::string failure;

 private:
  std::filesystem::path folder_;
};

}  // namespace tallowmere::service::testing
