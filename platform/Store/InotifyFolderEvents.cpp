#include "platform/Store/InotifyFolderEvents.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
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

// The file system stamps a change with the coarse clock, or a finer one: a change made after
// reading the coarse clock is stamped no earlier, and one stamped before a tick read from it was
// made before it was read.
timespec coarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool notBefore(const timespec& time, const timespec& since) {
  return time.tv_sec != since.tv_sec ? time.tv_sec > since.tv_sec : time.tv_nsec >= since.tv_nsec;
}

bool before(const timespec& time, const timespec& limit) { return !notBefore(time, limit); }

struct Stamps {
  timespec changed{};   // status: written, renamed, made, or for a folder its list
  timespec modified{};  // a folder's list of entries
  timespec made{};      // zero where the file system keeps no birth time
};

timespec asTimespec(const statx_timestamp& stamp) { return {stamp.tv_sec, stamp.tv_nsec}; }

std::optional<Stamps> stampsOf(const std::filesystem::path& path) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_CTIME | STATX_MTIME | STATX_BTIME, &status) != 0)
    return std::nullopt;
  Stamps stamps{asTimespec(status.stx_ctime), asTimespec(status.stx_mtime), {}};
  if (status.stx_mask & STATX_BTIME) stamps.made = asTimespec(status.stx_btime);
  return stamps;
}

// A folder made since, or moved here (its status changed, not its list); a folder whose list
// changed is not itself a change: what changed in it is.
bool folderAppearedSince(const Stamps& stamps, const timespec& since) {
  return notBefore(stamps.made, since) || (notBefore(stamps.changed, since) && before(stamps.modified, since));
}

}  // namespace

InotifyFolderEvents::InotifyFolderEvents(int depth) : depth_(depth), since_(coarseNow()) {}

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
  std::vector<std::pair<std::filesystem::path, timespec>> watched;
  for (const auto& root : roots_) {
    auto watchedAt = coarseNow();
    int wd = ::inotify_add_watch(inotify_, root.c_str(), eventMask);
    if (wd < 0) continue;
    watches_[wd] = {root, 0};
    watched.emplace_back(root, watchedAt);
  }
  if (watches_.empty()) {
    stop();
    return false;
  }
  post_ = std::move(post);
  stopping_ = false;
  reader_ = std::thread([this, watched = std::move(watched)] {
    walk(watched);
    if (!stopping_) run();
  });
  return true;
}

void InotifyFolderEvents::walk(const std::vector<std::pair<std::filesystem::path, timespec>>& roots) {
  Batch caughtUp;
  for (const auto& [root, watchedAt] : roots) walkInside(root, 0, watchedAt, &caughtUp);
  if (stopping_) return;
  // With what the watches saw while the walk went on, each path told once: a change made as its
  // folder was walked is found both ways, and a folder made since is found as it appears and as
  // its list changes.
  drain(caughtUp);
  Batch told;
  std::set<std::pair<std::string, bool>> paths;
  for (auto& event : caughtUp) {
    if (event.overflowed || paths.emplace(event.path, event.isDirectory).second) told.push_back(std::move(event));
  }
  if (!told.empty()) post_(std::move(told));
}

void InotifyFolderEvents::stop() {
  if (reader_.joinable()) {
    stopping_ = true;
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

bool InotifyFolderEvents::watchTree(const std::filesystem::path& folder, int level, Batch* caughtUp) {
  auto watchedAt = coarseNow();
  int wd = ::inotify_add_watch(inotify_, folder.c_str(), eventMask);
  if (wd < 0) return false;  // gone already, not a folder, a link, or out of watches: the scan still sees it
  watches_[wd] = {folder, level};
  return walkInside(folder, level, watchedAt, caughtUp);
}

bool InotifyFolderEvents::walkInside(const std::filesystem::path& folder, int level, timespec watchedAt,
                                     Batch* caughtUp) {
  if (!caughtUp && level >= depth_) return false;
  bool reported = false;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (stopping_) return reported;
    // symlink_status: a link to a folder is not a folder of ours.
    bool isFolder = it->symlink_status(error).type() == std::filesystem::file_type::directory;
    auto stamps = caughtUp ? stampsOf(it->path()) : std::nullopt;
    // Changed since the watch was asked for; if after its folder's watch was added too, the watch
    // saw it as well, and `walk` tells it once.
    if (stamps && (isFolder ? folderAppearedSince(*stamps, since_) : notBefore(stamps->changed, since_))) {
      caughtUp->push_back({it->path().string(), isFolder, false});
      reported = true;
    }
    if (isFolder && level < depth_) reported |= watchTree(it->path(), level + 1, caughtUp);
  }
  if (!caughtUp || reported) return reported;
  // Nothing in it changed, yet its list did before its watch was added: something was removed.
  // A root names no record: only a scan finds what went.
  auto stamps = stampsOf(folder);
  if (!stamps || before(stamps->modified, since_) || !before(stamps->modified, watchedAt)) return false;
  caughtUp->push_back(level == 0 ? Event{"", false, true} : Event{folder.string(), true, false});
  return true;
}

void InotifyFolderEvents::run() {
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    Batch batch;
    drain(batch);
    if (!batch.empty()) post_(std::move(batch));
  }
}

void InotifyFolderEvents::drain(Batch& batch) {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    ssize_t length = ::read(inotify_, buffer, sizeof buffer);
    if (length <= 0) return;
    handle(buffer, static_cast<std::size_t>(length), batch);
  }
}

void InotifyFolderEvents::handle(const char* buffer, std::size_t length, Batch& batch) {
  for (std::size_t offset = 0; offset + sizeof(inotify_event) <= length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
    offset += sizeof(inotify_event) + event->len;
    if (event->mask & IN_Q_OVERFLOW) {
      // Folders made while events were dropped have no watch yet; those already watched keep theirs.
      for (const auto& root : roots_) watchTree(root, 0, nullptr);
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
    if (isDirectory && (event->mask & (IN_CREATE | IN_MOVED_TO)) && level < depth_) watchTree(path, level + 1, nullptr);
    batch.push_back({path.string(), isDirectory, false});
  }
}

}  // namespace tallowmere::platform
