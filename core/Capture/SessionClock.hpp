#pragma once

#include <memory>

#include "base/Clock.hpp"

namespace tallowmere {

// The two clocks of a recording.
class SessionClock {
 public:
  virtual ~SessionClock() = default;

  // Seconds since the system started, standing still while the computer sleeps
  // (CLOCK_MONOTONIC): the clock of every audio chunk, picture and beat.
  virtual double hostSeconds() const = 0;
  // The current date and time, only for moments and wall-clock lengths.
  virtual base::Clock::WallTime wallTime() const = 0;
};

// The session clock over the system's clocks; tests hand it a `base::ManualClock`.
class SystemClock final : public SessionClock {
 public:
  SystemClock();
  explicit SystemClock(std::shared_ptr<const base::Clock> clock);

  double hostSeconds() const override;
  base::Clock::WallTime wallTime() const override;

 private:
  std::shared_ptr<const base::Clock> clock_;
};

}  // namespace tallowmere
