#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/Recordings/FolderWatch.hpp"

namespace tallowmere::platform {

// File-system events of the recordings folders through inotify. inotify does not watch a tree, so
// every root, every record folder in it and their subfolders are watched one by one, and a folder
// that appears later is added as it appears (what happened inside it before is found by the scan
// that its appearance causes). Symbolic links are never followed. A full event queue is reported
// as lost events, which makes the watch ask for a scan; the folders that appeared meanwhile are
// watched from then on, as the roots are walked again.
class InotifyFolderEvents final : public FolderEventStream {
 public:
  // How deep below a root folders are watched: record folder, its subfolders and theirs.
  static constexpr int recordsDepth = 3;

  // `depth` 0 watches the roots alone (a folder of documents, not a tree of records).
  explicit InotifyFolderEvents(int depth = recordsDepth) : depth_(depth) {}
  ~InotifyFolderEvents() override;

  bool start(const std::vector<std::filesystem::path>& roots, std::function<void(Batch)> post) override;
  void stop() override;

 private:
  void run();
  void watchTree(const std::filesystem::path& folder, int level);
  void handle(const char* buffer, std::size_t length, Batch& batch);

  const int depth_;
  int inotify_ = -1;
  int wake_ = -1;  // an eventfd that ends the reading thread
  std::function<void(Batch)> post_;
  std::vector<std::filesystem::path> roots_;
  // Only on the reading thread once started:
  struct Watched {
    std::filesystem::path folder;
    int level;
  };
  std::map<int, Watched> watches_;
  std::thread reader_;
};

}  // namespace tallowmere::platform
