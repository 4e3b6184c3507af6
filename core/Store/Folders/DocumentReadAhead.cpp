#include "core/Store/Folders/DocumentReadAhead.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tallowmere {

namespace {
constexpr int readerNiceness = 4;
}  // namespace

DocumentReadAhead::DocumentReadAhead(std::size_t count, Read read, std::size_t ahead, int threads, Foresee foresee)
    : count_(count),
      read_(std::move(read)),
      foresee_(std::move(foresee)),
      ahead_(std::max<std::size_t>(ahead, 1)),
      ready_(count) {
  const int readers = count == 0 ? 0 : std::max(threads, 1);
  for (int n = 0; n < readers; ++n) readers_.emplace_back([this] { readOn(); });
}

DocumentReadAhead::~DocumentReadAhead() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& reader : readers_) reader.join();
}

int DocumentReadAhead::readingThreads() {
  // The taker keeps a core of its own: with three readers beside it on three cores, a launch of
  // 10,000 records kept it waiting for a core 4.5-13 s, against 0.6-4.2 s with two.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  const int available = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 3;
  return std::clamp(available - 1, 2, 4);
}

void DocumentReadAhead::readOn() {
  // The readers work ahead of the thread that takes their documents, which bounds the run: when
  // both want a core, the taker gets it.
  const auto reader = static_cast<id_t>(::gettid());
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, reader);
  if (errno == 0) ::setpriority(PRIO_PROCESS, reader, std::min(nice + readerNiceness, 19));
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [&] {
      return stopping_ || !givenBack_.empty() || (nextToRead_ < count_ && nextToRead_ < taken_ + ahead_);
    });
    if (stopping_) return;
    if (!givenBack_.empty()) {
      auto freed = std::move(givenBack_);
      givenBack_.clear();
      guard.unlock();
      freed.clear();
      guard.lock();
      continue;
    }
    const std::size_t i = nextToRead_++;
    guard.unlock();
    // The files of the entry a window on, so that the disk reads them while these are decoded: a
    // library the page cache has let go of kept the readers waiting for each file in turn.
    if (foresee_ && i + ahead_ < count_) foresee_(i + ahead_);
    auto documents = read_(i);
    guard.lock();
    if (i >= taken_) ready_[i] = std::move(documents);  // else it was passed over meanwhile
    changed_.notify_all();
  }
}

void DocumentReadAhead::keepToFree(std::shared_ptr<void> taken) {
  {
    std::lock_guard guard(lock_);
    givenBack_.push_back(std::move(taken));
  }
  changed_.notify_all();  // the taker waits on the same condition
}

DocumentReadAhead::Documents DocumentReadAhead::take(std::size_t i) {
  std::unique_lock guard(lock_);
  if (i >= count_ || i < taken_) return {};  // none such, or taken already
  for (std::size_t passed = taken_; passed < i; ++passed) ready_[passed].reset();
  taken_ = std::max(taken_, i);
  nextToRead_ = std::max(nextToRead_, i);
  changed_.notify_all();
  changed_.wait(guard, [&] { return ready_[i].has_value(); });
  auto documents = std::move(*ready_[i]);
  ready_[i].reset();
  taken_ = i + 1;
  changed_.notify_all();
  return documents;
}

}  // namespace tallowmere
