#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace base {

// One lock per file for every writer in the process that shares this service, so that two
// read-modify-writes of one file never interleave. A file is known by one form of its path
// (`key`): absolute, without "." and "..", every symbolic link of the part that exists resolved.
// So the file reached through a link, a relative path or a trailing separator has one lock.
// Locks are recursive (a writer may call code that takes its file's lock again on its thread) and
// live as long as the service: a lock handed out is never replaced by another for the same file.
class FileLocks {
 public:
  using Lock = std::shared_ptr<std::recursive_mutex>;

  FileLocks() = default;
  FileLocks(const FileLocks&) = delete;
  FileLocks& operator=(const FileLocks&) = delete;

  Lock of(const std::filesystem::path& file);

  static std::string key(const std::filesystem::path& file);

 private:
  std::mutex mutex_;
  std::map<std::string, Lock> locks_;
};

}  // namespace base
