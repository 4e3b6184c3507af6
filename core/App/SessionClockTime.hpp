#pragma once

#include <memory>

#include "base/Clock.hpp"
#include "core/Capture/SessionClock.hpp"

namespace tallowmere {

// The environment's session clock read as the plain clock that the stores take, so that the
// record store, its reconciliation and every recording see one time.
class SessionClockTime final : public base::Clock {
 public:
  explicit SessionClockTime(std::shared_ptr<const SessionClock> clock) : clock_(std::move(clock)) {}
  WallTime now() const override { return clock_->wallTime(); }
  Duration uptime() const override { return seconds(clock_->hostSeconds()); }
  Duration continuousUptime() const override { return seconds(clock_->hostSeconds()); }

 private:
  static Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
  }
  std::shared_ptr<const SessionClock> clock_;
};

}  // namespace tallowmere
