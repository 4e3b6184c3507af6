#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "core/Events/Events.hpp"

namespace tallowmere {

// Receives every usage event the event queue accepts. Until the record store attaches its
// writer it keeps the most recent events; afterwards each goes straight to the writer.
class EventSink {
 public:
  using Writer = std::function<void(const QueuedEvent&)>;
  static constexpr std::size_t keptLimit = 1000;

  void take(const QueuedEvent& event) {
    Writer writer;
    {
      std::lock_guard guard(lock_);
      if (!writer_) {
        kept_.push_back(event);
        if (kept_.size() > keptLimit) kept_.pop_front();
        return;
      }
      writer = writer_;
      ++writing_;
    }
    writer(event);  // outside the lock
    std::lock_guard guard(lock_);
    if (--writing_ == 0) written_.notify_all();
  }

  // Attaches the writer and hands over what was kept, oldest first.
  std::vector<QueuedEvent> attach(Writer writer) {
    std::lock_guard guard(lock_);
    writer_ = std::move(writer);
    std::vector<QueuedEvent> waiting(kept_.begin(), kept_.end());
    kept_.clear();
    return waiting;
  }

  // Lets go of the writer once no event is being written through it (the store it writes into is
  // about to close); later events are kept again until another attaches.
  void detach() {
    Writer writer;
    {
      std::unique_lock guard(lock_);
      written_.wait(guard, [this] { return writing_ == 0; });
      writer = std::move(writer_);
      writer_ = nullptr;
    }
  }  // what the writer holds goes here, outside the lock

  std::vector<QueuedEvent> kept() const {
    std::lock_guard guard(lock_);
    return {kept_.begin(), kept_.end()};
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable written_;
  std::deque<QueuedEvent> kept_;
  Writer writer_;
  int writing_ = 0;
};

}  // namespace tallowmere
