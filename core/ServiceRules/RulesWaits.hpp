#pragma once

#include <chrono>
#include <stop_token>

namespace tallowmere {

// The waits of the double itself: the slow operations' answer delay, the ranged reads' delay and
// the looks of the approval long poll. Injected so that a test can hold a long poll for its whole
// length, or see a delay asked for, without waiting it out.
class RulesWaits {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~RulesWaits() = default;
  // The time on a clock that only goes forward; the long poll's deadline is read on it.
  virtual Duration elapsed() const = 0;
  // Returns once `duration` has passed, or early as soon as `stop` is requested.
  virtual void sleep(Duration duration, std::stop_token stop) = 0;
};

// The system's steady clock.
class SteadyRulesWaits final : public RulesWaits {
 public:
  Duration elapsed() const override;
  void sleep(Duration duration, std::stop_token stop) override;
};

// Seconds as a wait; negative and non-finite seconds are no wait.
RulesWaits::Duration rulesSeconds(double seconds);

}  // namespace tallowmere
