#pragma once

#include <chrono>
#include <mutex>
#include <vector>

namespace base {

// The three readings of time the system needs, behind one seam so that tests can drive them.
class Clock {
 public:
  using WallTime = std::chrono::system_clock::time_point;
  using Duration = std::chrono::nanoseconds;

  virtual ~Clock() = default;
  virtual WallTime now() const = 0;
  // Time since boot that stands still while the machine sleeps (CLOCK_MONOTONIC).
  virtual Duration uptime() const = 0;
  // Time since boot that goes on counting through sleep (CLOCK_BOOTTIME).
  virtual Duration continuousUptime() const = 0;
};

class SystemClock final : public Clock {
 public:
  WallTime now() const override;
  Duration uptime() const override;
  Duration continuousUptime() const override;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(WallTime start = WallTime{std::chrono::seconds(1'700'000'000)});

  WallTime now() const override;
  Duration uptime() const override;
  Duration continuousUptime() const override;

  void advance(Duration by);       // the machine is awake: every reading moves
  void sleepThrough(Duration by);  // the machine sleeps: uptime stands still
  void setNow(WallTime wall);      // the wall clock is set, e.g. by the person

 private:
  mutable std::mutex mutex_;
  WallTime wall_;
  Duration uptime_{std::chrono::seconds(1000)};
  Duration continuous_{std::chrono::seconds(1000)};
};

// Blocks the calling thread for a while; injected so that retry loops run at once in tests.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep(Clock::Duration duration) = 0;
};

class ThreadSleeper final : public Sleeper {
 public:
  void sleep(Clock::Duration duration) override;
};

// Returns at once, advancing its clock (if any) and remembering each requested pause.
class ManualSleeper final : public Sleeper {
 public:
  explicit ManualSleeper(ManualClock* clock = nullptr) : clock_(clock) {}
  void sleep(Clock::Duration duration) override;
  std::vector<Clock::Duration> requested() const;

 private:
  ManualClock* clock_;
  mutable std::mutex mutex_;
  std::vector<Clock::Duration> requested_;
};

}  // namespace base
