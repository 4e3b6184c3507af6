#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/SerialQueue.hpp"

namespace tallowmere {

// Holds a queue's work back until released, as a first launch's reconciliation of a whole library
// holds the reconciling queue: what the test asks meanwhile meets a run under way. Released at the
// latest after `longest`, so that a thread that waits for the store is seen waiting (`released`
// false while the test looks) rather than hanging.
class ReconcileHold {
 public:
  ReconcileHold(base::SerialQueue& reconciling, std::chrono::seconds longest) {
    reconciling.async([state = state_, longest] {
      std::unique_lock lock(state->lock);
      state->changed.wait_for(lock, longest, [&] { return state->released; });
      state->released = true;
    });
  }
  ~ReconcileHold() { release(); }
  ReconcileHold(const ReconcileHold&) = delete;
  ReconcileHold& operator=(const ReconcileHold&) = delete;

  void release() {
    {
      std::lock_guard guard(state_->lock);
      state_->released = true;
    }
    state_->changed.notify_all();
  }
  bool released() const {
    std::lock_guard guard(state_->lock);
    return state_->released;
  }

 private:
  struct State {
    mutable std::mutex lock;
    std::condition_variable changed;
    bool released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tallowmere
