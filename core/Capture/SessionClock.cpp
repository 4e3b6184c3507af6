/*
 * Answers both session times from one shared base clock.
 */
#include "core/Capture/SessionClock.hpp"

namespace tallowmere {

SystemClock::SystemClock() : clock_(std::make_shared<base::SystemClock>()) {}

// `clock` must not be null: both readings dereference it.
SystemClock::SystemClock(std::shared_ptr<const base::Clock> clock) : clock_(std::move(clock)) {}

// An uptime of 1500 ms gives 1.5.
double SystemClock::hostSeconds() const { return std::chrono::duration<double>(clock_->uptime()).count(); }

base::Clock::WallTime SystemClock::wallTime() const { return clock_->now(); }

}  // namespace tallowmere
