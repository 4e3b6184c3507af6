#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tallowmere::service {

// Empty files made ahead in a private folder, on a thread of their own, so that a request that
// writes a body takes one instead of making a file on its way to its answer: on a busy file system
// making a file (finding a free inode) costs more than writing 4 KiB into it and syncing it. The
// files are named ".spare.<random>" and hold nothing; a start removes any a stopped process left
// with every other file no row names.
class SpareFiles {
 public:
  // Keeps up to `kept` spare files in the folder, the first made once the first is asked for (so
  // that a start's sweep of the folder, before it serves, finds none).
  SpareFiles(std::filesystem::path folder, std::size_t kept);
  ~SpareFiles();
  SpareFiles(const SpareFiles&) = delete;
  SpareFiles& operator=(const SpareFiles&) = delete;

  // A spare file, no longer this pool's (another is made behind it), or none when none is ready.
  std::optional<std::filesystem::path> take();

 private:
  void makeWhileAsked();

  const std::filesystem::path folder_;
  const std::size_t kept_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::filesystem::path> ready_;
  bool stopping_ = false;
  std::thread maker_;
};

}  // namespace tallowmere::service
