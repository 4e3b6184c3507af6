/*
 * Reads time from the system or from values moved by hand. ManualSleeper ties the two manual
 * classes together: a requested pause is recorded, then moves its clock forward instead of
 * blocking.
 */
#include "base/Clock.hpp"

#include <time.h>

#include <thread>

namespace base {

namespace {
Clock::Duration reading(clockid_t id) {
  timespec now{};
  clock_gettime(id, &now);
  // Both parts join in one nanosecond count: 5 s and 250 ns give 5,000,000,250.
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}
}  // namespace

Clock::WallTime SystemClock::now() const { return std::chrono::system_clock::now(); }
Clock::Duration SystemClock::uptime() const { return reading(CLOCK_MONOTONIC); }
Clock::Duration SystemClock::continuousUptime() const { return reading(CLOCK_BOOTTIME); }

ManualClock::ManualClock(WallTime start) : wall_(start) {}

Clock::WallTime ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

Clock::Duration ManualClock::uptime() const {
  std::lock_guard lock(mutex_);
  return uptime_;
}

Clock::Duration ManualClock::continuousUptime() const {
  std::lock_guard lock(mutex_);
  return continuous_;
}

void ManualClock::advance(Duration by) {
  std::lock_guard lock(mutex_);
  // The wall clock's tick may be coarser than a nanosecond, and the cast then drops the remainder:
  // with microsecond ticks, 1,500 ns adds 1.
  wall_ += std::chrono::duration_cast<WallTime::duration>(by);
  uptime_ += by;
  continuous_ += by;
}

void ManualClock::sleepThrough(Duration by) {
  std::lock_guard lock(mutex_);
  wall_ += std::chrono::duration_cast<WallTime::duration>(by);
  continuous_ += by;
}

void ManualClock::setNow(WallTime wall) {
  std::lock_guard lock(mutex_);
  // Both uptimes stay put, so intervals measured by them don't see the jump.
  wall_ = wall;
}

void ThreadSleeper::sleep(Clock::Duration duration) { std::this_thread::sleep_for(duration); }

void ManualSleeper::sleep(Clock::Duration duration) {
  {
    std::lock_guard lock(mutex_);
    requested_.push_back(duration);
  }
  // Runs after the sleeper's own lock is released, so the two mutexes are never held together.
  if (clock_) clock_->advance(duration);
}

std::vector<Clock::Duration> ManualSleeper::requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

}  // namespace base
