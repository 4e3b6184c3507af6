#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// A real full volume for tests of out-of-space handling: `body` runs in a child process in which
// `folder` is a fresh memory file system of `bytes` bytes, seen by that process alone. Gives the
// child's exit status (128 + the signal when it died of one), or nothing when this machine lets no process mount one
// (the test then skips).
namespace tallowmere::testsupport {

inline constexpr int cannotMount = 77;

// `options` adds mount options, such as "nr_inodes=N" for a volume that runs out of entries.
inline std::optional<int> onSmallVolume(const std::filesystem::path& folder, std::size_t bytes,
                                        const std::function<int()>& body, const std::string& options = "") {
  pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // Root needs only a mount namespace of its own; anyone else first becomes root of a user namespace.
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(cannotMount);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(cannotMount);
    std::string all = "size=" + std::to_string(bytes) + (options.empty() ? "" : "," + options);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, all.c_str()) != 0) ::_exit(cannotMount);
    ::_exit(body());  // no exit handlers: the parent's leak check and gtest stay the parent's
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);  // a crash is a failure, never a skip
  if (WEXITSTATUS(status) == cannotMount) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace tallowmere::testsupport
