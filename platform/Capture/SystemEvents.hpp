#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "base/MainQueue.hpp"

namespace tallowmere::platform {

// Turns the system's sleep, wake, lock-screen and mount-table changes into callbacks on the
// main thread. Sleep and wake come from logind's PrepareForSleep; the program holds a "delay"
// inhibitor lock while it runs, so the machine waits (up to logind's delay limit) until
// `willSleep` has returned, which is when the recording has closed its cut; the lock is taken
// again on wake. Lock and unlock come from the login session's Lock and Unlock signals.
// Volumes come from the mount table. Linux tells nothing portable about displays going to
// sleep, so `displaySlept` and `displayWoke` are never called here.
class SystemEvents {
 public:
  struct Callbacks {
    std::function<void()> willSleep, didWake, screenLocked, screenUnlocked, volumeMounted, volumeUnmounted,
        displaySlept, displayWoke;
  };

  SystemEvents(Callbacks callbacks, base::MainQueue& mainQueue);
  ~SystemEvents();  // stops
  SystemEvents(const SystemEvents&) = delete;
  SystemEvents& operator=(const SystemEvents&) = delete;

  // No callback runs after this returns (work already handed to the main queue does nothing);
  // a second stop does nothing.
  void stop();

  // Whether the delay lock is held now (for tests and diagnostics).
  bool holdsSleepDelay() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace tallowmere::platform
