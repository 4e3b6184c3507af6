#include "base/SerialQueue.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace base {

namespace {
// Linux keeps 15 bytes of a thread's name; the role after the common prefix is the useful part.
std::string threadNameFor(const std::string& label) {
  constexpr std::string_view prefix = "app.tallowmere.";
  std::string name = label.starts_with(prefix) ? label.substr(prefix.size()) : label;
  return name.substr(0, 15);
}
}  // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
  thread_ = std::thread([this] { run(); });
  pthread_setname_np(thread_.native_handle(), threadNameFor(label_).c_str());
}

SerialQueue::~SerialQueue() { shutdown(); }

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void SerialQueue::async(Work work) { enqueue(std::chrono::steady_clock::now(), std::move(work)); }

void SerialQueue::asyncAfter(Duration delay, Work work) {
  enqueue(std::chrono::steady_clock::now() + delay, std::move(work));
}

bool SerialQueue::enqueue(TimePoint due, Work work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    pending_.emplace(std::pair{due, nextSequence_++}, std::move(work));
  }
  wake_.notify_one();
  return true;
}

void SerialQueue::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (pending_.empty()) {
      if (stopping_) return;
      wake_.wait(lock);
      continue;
    }
    auto first = pending_.begin();
    auto now = std::chrono::steady_clock::now();
    if (first->first.first > now) {
      if (stopping_) {
        // Delayed work that is not yet due is dropped at shutdown. What it captured goes after the
        // lock is let go, as below.
        auto dropped = std::move(pending_);
        pending_.clear();
        lock.unlock();
        return;
      }
      wake_.wait_until(lock, first->first.first);
      continue;
    }
    {
      Work work = std::move(first->second);
      pending_.erase(first);
      lock.unlock();
      work();
    }  // what the work captured goes here, unlocked: its destructors may hand more work to this queue
    lock.lock();
  }
}

void SerialQueue::shutdown() {
  requireNotCurrent("shutdown");
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void SerialQueue::requireNotCurrent(const char* operation) const {
  if (isCurrent()) {
    std::fprintf(stderr, "fatal: %s called on queue %s from itself\n", operation, label_.c_str());
    std::abort();
  }
}

void SerialQueue::abortBecause(const char* reason) const {
  std::fprintf(stderr, "fatal: %s (%s)\n", reason, label_.c_str());
  std::abort();
}

}  // namespace base
