/*
 * Runs one callback at a moment that can be moved or withdrawn. schedule, park and cancel change
 * the due moment under the mutex and wake the thread in run, which reads it again before it waits
 * or fires.
 */
#include "platform/Diagnostics/ThreadLookTimer.hpp"

#include <pthread.h>

#include <utility>

namespace tallowmere::platform {

ThreadLookTimer::ThreadLookTimer(std::function<void()> fire) : fire_(std::move(fire)) {
  thread_ = std::thread([this] { run(); });
}

ThreadLookTimer::~ThreadLookTimer() {
  cancel();
  if (thread_.joinable()) thread_.join();
}

void ThreadLookTimer::schedule(double secondsFromNow) {
  std::lock_guard guard(mutex_);
  due_ = std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(secondsFromNow));
  changed_.notify_all();
}

void ThreadLookTimer::park() {
  std::lock_guard guard(mutex_);
  due_.reset();
  changed_.notify_all();
}

void ThreadLookTimer::cancel() {
  std::lock_guard guard(mutex_);
  finished_ = true;
  due_.reset();
  changed_.notify_all();
}

void ThreadLookTimer::run() {
  ::pthread_setname_np(::pthread_self(), "tallowmere.look");
  std::unique_lock guard(mutex_);
  while (!finished_) {
    if (!due_) {
      changed_.wait(guard);
      continue;
    }
    if (changed_.wait_until(guard, *due_) == std::cv_status::no_timeout) continue;  // re-armed or parked
    // The moment may have been put off or withdrawn while the thread was taking the mutex back
    // after its timeout.
    if (!due_ || std::chrono::steady_clock::now() < *due_) continue;
    due_.reset();
    // The callback may call schedule, which takes this same mutex.
    guard.unlock();
    fire_();  // may arm the timer again
    guard.lock();
  }
}

}  // namespace tallowmere::platform
