#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "base/MainQueue.hpp"

namespace tallowmere::platform {

// Tells the program that the machine is about to shut down or restart, early enough to finish a
// running recording: it holds logind's "shutdown" inhibitor lock in "delay" mode while it lives,
// so logind waits (up to its delay limit) for `willShutDown` to return on the main thread before
// it goes on. Without logind nothing is told; the session's SIGTERM still comes.
class ShutdownWatch {
 public:
  ShutdownWatch(std::function<void()> willShutDown, base::MainQueue& mainQueue);
  ~ShutdownWatch();
  ShutdownWatch(const ShutdownWatch&) = delete;
  ShutdownWatch& operator=(const ShutdownWatch&) = delete;

  // Whether the delay lock is held now.
  bool holdsDelay() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace tallowmere::platform
