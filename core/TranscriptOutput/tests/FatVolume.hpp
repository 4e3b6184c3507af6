#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/TranscriptOutput/tests/SmallVolume.hpp"

// A real FAT file system, as USB sticks carry: `body` runs in a child process in which `folder`
// is a fresh FAT image mounted through a loop device, seen by that process alone. Gives the child's
// exit status (128 + the signal when it died of one), or nothing when this machine cannot mount one
// (no root, no loop devices, no FAT driver, no mkfs.fat): the test then skips.
namespace tallowmere::testsupport {

inline std::optional<int> onFatVolume(const std::filesystem::path& image, const std::filesystem::path& folder,
                                      const std::function<int()>& body) {
  if (std::system(("mkfs.fat -C '" + image.string() + "' 4096 >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
  pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0) ::_exit(cannotMount);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(cannotMount);
    std::string mount = "mount -t vfat -o loop,utf8 '" + image.string() + "' '" + folder.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) ::_exit(cannotMount);
    ::_exit(body());  // the mount goes with the process's namespace, the loop device with the mount
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  if (WEXITSTATUS(status) == cannotMount) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace tallowmere::testsupport
