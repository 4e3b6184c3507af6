#include "core/AccountModel/AccountQueue.hpp"

namespace tallowmere {

AccountQueue::AccountQueue(base::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

AccountQueue::~AccountQueue() { close(); }

void AccountQueue::close() {
  {
    std::lock_guard guard(life_->lock);
    life_->closed = true;
    life_->wake.notify_all();
  }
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
