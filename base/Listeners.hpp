#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/ChangeNotifier.hpp"

namespace base {

// How a model or part tells whoever listens that something happened ("finished", "turned on"),
// with what happened as the arguments. Unlike the change notifier, every notification is
// delivered, at once and on the thread that notifies, to each listener in the order they began
// listening. A listener that ends during a delivery is not called after its end; one that begins
// during a delivery hears the next one. Listening and notifying may happen on any thread; a
// listener is never called with the list's lock held, so it may listen or end freely.
template <typename... Args>
class Listeners {
 public:
  // Each listener is handed the arguments as constant references, so nothing is copied per listener.
  using Listener = std::function<void(const Args&...)>;

  Listeners() : state_(std::make_shared<State>()) {}
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  [[nodiscard]] Observation listen(Listener listener) {
    std::lock_guard lock(state_->mutex);
    auto id = state_->nextID++;
    state_->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    std::weak_ptr<State> weak = state_;
    return Observation([weak, id] {
      if (auto state = weak.lock()) {
        std::lock_guard lock(state->mutex);
        state->listeners.erase(id);
      }
    });
  }

  void notify(const Args&... args) const {
    auto state = state_;  // a listener may end the list's owner
    deliver(*state, args...);
  }

  // A function that notifies these listeners, for work that may outlive the owner (a write on a
  // background queue): it keeps the list alive for as long as it is kept.
  Listener notifier() const {
    return [state = state_](const Args&... args) { deliver(*state, args...); };
  }

  bool empty() const {
    std::lock_guard lock(state_->mutex);
    return state_->listeners.empty();
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
    std::uint64_t nextID = 0;
  };

  static void deliver(State& state, const Args&... args) {
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> targets;
    {
      std::lock_guard lock(state.mutex);
      targets.assign(state.listeners.begin(), state.listeners.end());
    }
    for (auto& [id, listener] : targets) {
      bool stillListening;
      {
        std::lock_guard lock(state.mutex);
        stillListening = state.listeners.contains(id);  // an earlier listener may have ended this one
      }
      if (stillListening) (*listener)(args...);
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace base
