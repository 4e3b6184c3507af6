/*
 * Collapses announcements into one task on the main queue, which calls the observers registered by
 * the time it runs. Observers, ids and the pending flag sit in one State under its mutex. Queued
 * tasks and Observation handles hold State weakly, so either may outlive the notifier and then do
 * nothing.
 */
#include "base/ChangeNotifier.hpp"

#include <map>
#include <mutex>
#include <vector>

#include "base/MainQueue.hpp"

namespace base {

Observation& Observation::operator=(Observation&& other) noexcept {
  if (this != &other) {
    cancel();
    cancel_ = std::move(other.cancel_);
    other.cancel_ = nullptr;
  }
  return *this;
}

void Observation::cancel() {
  // Emptied before the call, so cancelling again, or destroying the handle afterwards, does
  // nothing.
  if (cancel_) std::exchange(cancel_, nullptr)();
}

struct ChangeNotifier::State {
  std::mutex mutex;
  std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> observers;
  std::uint64_t nextID = 0;
  bool deliveryPending = false;
};

ChangeNotifier::ChangeNotifier(MainQueue& mainQueue) : mainQueue_(mainQueue), state_(std::make_shared<State>()) {}

ChangeNotifier::~ChangeNotifier() {
  std::lock_guard lock(state_->mutex);
  // A delivery already running keeps State alive; with the map empty, its remaining observers are
  // skipped.
  state_->observers.clear();
}

Observation ChangeNotifier::observe(std::function<void()> observer) {
  std::lock_guard lock(state_->mutex);
  auto id = state_->nextID++;
  state_->observers.emplace(id, std::make_shared<std::function<void()>>(std::move(observer)));
  std::weak_ptr<State> weak = state_;
  return Observation([weak, id] {
    if (auto state = weak.lock()) {
      std::lock_guard lock(state->mutex);
      state->observers.erase(id);
    }
  });
}

void ChangeNotifier::notifyChanged() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->deliveryPending) return;
    state_->deliveryPending = true;
  }
  std::weak_ptr<State> weak = state_;
  mainQueue_.post([weak] {
    auto state = weak.lock();
    if (!state) return;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void()>>>> targets;
    {
      std::lock_guard lock(state->mutex);
      // Lowered before any observer runs, so a change announced during delivery posts another
      // task.
      state->deliveryPending = false;
      targets.assign(state->observers.begin(), state->observers.end());
    }
    for (auto& [id, observer] : targets) {
      bool stillObserving;
      {
        std::lock_guard lock(state->mutex);
        stillObserving = state->observers.contains(id);  // an earlier observer may have ended this one
      }
      // Called without the mutex, so an observer may observe, cancel or announce; `targets` keeps
      // it alive even if it cancels itself.
      if (stillObserving) (*observer)();
    }
  });
}

}  // namespace base
