/*
 * Queues work in posting order under a mutex and runs it on whichever thread drains.
 */
#include "base/MainQueue.hpp"

namespace base {

void ManualMainQueue::post(Work work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

std::size_t ManualMainQueue::drain() {
  std::size_t ran = 0;
  for (;;) {
    Work work;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) return ran;
      work = std::move(pending_.front());
      pending_.pop_front();
    }
    // Runs with the mutex released, so the work may itself post more.
    work();
    ++ran;
  }
}

std::size_t ManualMainQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace base
