#include "platform/Store/InotifyFolderEvents.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace tallowmere::platform {

namespace {

constexpr std::uint32_t eventMask =
    IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

bool liesIn(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

InotifyFolderEvents::~InotifyFolderEvents() { stop(); }

bool InotifyFolderEvents::start(const std::vector<std::filesystem::path>& roots, std::function<void(Batch)> post) {
  if (reader_.joinable()) return false;
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inotify_ < 0 || wake_ < 0) {
    stop();
    return false;
  }
  roots_ = roots;
  for (const auto& root : roots_) watchTree(root, 0);
  if (watches_.empty()) {
    stop();
    return false;
  }
  post_ = std::move(post);
  reader_ = std::thread([this] { run(); });
  return true;
}

void InotifyFolderEvents::stop() {
  if (reader_.joinable()) {
    std::uint64_t one = 1;
    (void)::write(wake_, &one, sizeof one);
    reader_.join();
  }
  if (inotify_ >= 0) ::close(inotify_);
  if (wake_ >= 0) ::close(wake_);
  inotify_ = wake_ = -1;
  watches_.clear();
  roots_.clear();
  post_ = nullptr;
}

void InotifyFolderEvents::watchTree(const std::filesystem::path& folder, int level) {
  int wd = ::inotify_add_watch(inotify_, folder.c_str(), eventMask);
  if (wd < 0) return;  // gone already, not a folder, a link, or out of watches: the scan still sees it
  watches_[wd] = {folder, level};
  if (level >= depth_) return;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // symlink_status: a link to a folder is not a folder of ours.
    if (it->symlink_status(error).type() == std::filesystem::file_type::directory) watchTree(it->path(), level + 1);
  }
}

void InotifyFolderEvents::run() {
  alignas(inotify_event) char buffer[64 * 1024];
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    Batch batch;
    for (;;) {
      ssize_t length = ::read(inotify_, buffer, sizeof buffer);
      if (length <= 0) break;
      handle(buffer, static_cast<std::size_t>(length), batch);
    }
    if (!batch.empty()) post_(std::move(batch));
  }
}

void InotifyFolderEvents::handle(const char* buffer, std::size_t length, Batch& batch) {
  for (std::size_t offset = 0; offset + sizeof(inotify_event) <= length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
    offset += sizeof(inotify_event) + event->len;
    if (event->mask & IN_Q_OVERFLOW) {
      // Folders made while events were dropped have no watch yet; those already watched keep theirs.
      for (const auto& root : roots_) watchTree(root, 0);
      batch.push_back({"", false, true});
      continue;
    }
    if (event->mask & IN_IGNORED) {
      watches_.erase(event->wd);
      continue;
    }
    auto watched = watches_.find(event->wd);
    if (watched == watches_.end()) continue;
    auto [folder, level] = watched->second;
    auto path = event->len > 0 ? folder / event->name : folder;
    bool isDirectory = event->mask & IN_ISDIR;
    if (isDirectory && (event->mask & IN_MOVED_FROM)) {
      // Its watches would go on reporting under the old path: drop them; a move back in adds them anew.
      for (auto it = watches_.begin(); it != watches_.end();) {
        if (liesIn(it->second.folder, path)) {
          ::inotify_rm_watch(inotify_, it->first);
          it = watches_.erase(it);
        } else {
          ++it;
        }
      }
    }
    if (isDirectory && (event->mask & (IN_CREATE | IN_MOVED_TO)) && level < depth_) watchTree(path, level + 1);
    batch.push_back({path.string(), isDirectory, false});
  }
}

}  // namespace tallowmere::platform
