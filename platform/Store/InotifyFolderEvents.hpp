#pragma once

#include <time.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Recordings/FolderWatch.hpp"

namespace tallowmere::platform {

// File-system events of the recordings folders through inotify. inotify does not watch a tree, so
// every root, every record folder in it and their subfolders are watched one by one, and a folder
// that appears later is added as it appears (what happened inside it before is found by the scan
// that its appearance causes). Symbolic links are never followed. A full event queue is reported
// as lost events, which makes the watch ask for a scan; the folders that appeared meanwhile are
// watched from then on, as the roots are walked again.
//
// `start` watches the roots alone; the folders below them are walked on the reading thread, since
// a library of thousands of records takes a noticeable while to walk. What changed in a folder
// before its watch was added, but after this object was made, is reported as it is found in the
// walk (an entry changed since then, or the folder itself when one was removed), so nothing that
// happens after the watch is asked for goes unseen. `stop` ends a walk under way.
class InotifyFolderEvents final : public FolderEventStream {
 public:
  // How deep below a root folders are watched: record folder, its subfolders and theirs.
  static constexpr int recordsDepth = 3;

  // `depth` 0 watches the roots alone (a folder of documents, not a tree of records).
  explicit InotifyFolderEvents(int depth = recordsDepth);
  ~InotifyFolderEvents() override;

  bool start(const std::vector<std::filesystem::path>& roots, std::function<void(Batch)> post) override;
  void stop() override;

 private:
  // Walks below the roots, each watched at the time beside it, and posts what the walk found
  // changed with what the watches saw meanwhile.
  void walk(const std::vector<std::pair<std::filesystem::path, timespec>>& roots);
  void run();
  void drain(Batch& batch);  // reads the events waiting, without waiting for more
  // Watches `folder` and, below the depth limit, every folder in it. With `caughtUp`, what changed
  // in a folder since `since_` is added to it; true when something was. `watchedAt`: the tick
  // (coarse clock) read just before the folder's watch was added.
  bool watchTree(const std::filesystem::path& folder, int level, Batch* caughtUp);
  bool walkInside(const std::filesystem::path& folder, int level, timespec watchedAt, Batch* caughtUp);
  void handle(const char* buffer, std::size_t length, Batch& batch);

  const int depth_;
  const timespec since_;  // when it was made: changes from then on are reported
  int inotify_ = -1;
  int wake_ = -1;                       // an eventfd that ends the reading thread
  std::atomic<bool> stopping_ = false;  // ends a walk under way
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
