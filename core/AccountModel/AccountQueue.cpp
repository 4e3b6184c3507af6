/*
 * Closes the queue and runs work that has no answer. Both go through the shared Life block, which
 * each queued closure co-owns, so work queued before a close sees the flag and returns.
 */
#include "core/AccountModel/AccountQueue.hpp"
#include <utility>

namespace tallowmere {

AccountQueue::AccountQueue(base::MainQueue& mainQueue, std::string label)
    : mainQueue_(mainQueue), queue_(std::move(label)) {}

AccountQueue::~AccountQueue() { close(); }

void AccountQueue::close() {
  {
    std::lock_guard guard(life_->lock);
    life_->closed = true;
    life_->wake.notify_all();
  }
  // The lock is released by now: the operation that shutdown waits for must take it again to wake
  // and throw Gone.
  queue_.shutdown();
}

void AccountQueue::start(std::function<void()> work) {
  queue_.async([life = life_, work = std::move(work)] {
    if (isClosed(*life)) return;
    try {
      work();
    } catch (const Gone&) {
    }
  });
}

}  // namespace tallowmere
