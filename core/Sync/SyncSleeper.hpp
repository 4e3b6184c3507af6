#pragma once

#include <chrono>
#include <stop_token>

namespace tallowmere {

// The waits of the sync loops: a poll, a debounce, a retry. Injected so that tests drive them from
// a clock of their own.
class SyncSleeper {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~SyncSleeper() = default;
  // Returns once `duration` has passed, or early and without a fault as soon as `stop` is requested.
  virtual void sleep(Duration duration, std::stop_token stop) = 0;
};

// Sleeps on the clock that keeps counting while the machine sleeps, so a poll due during a night
// with the lid closed comes right after waking rather than five minutes later.
class BootClockSleeper final : public SyncSleeper {
 public:
  void sleep(Duration duration, std::stop_token stop) override;
};

// Seconds as the sleeper's duration; negative and non-finite waits are no wait.
SyncSleeper::Duration syncSeconds(double seconds);

}  // namespace tallowmere
