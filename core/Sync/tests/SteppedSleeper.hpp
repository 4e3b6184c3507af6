#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/Sync/SyncSleeper.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::synctest {

// A sleeper on a clock that moves only when the test says so. Sleeps wait for the test's clock,
// or return at once when stopped; the test sees which waits are pending.
class SteppedSleeper final : public SyncSleeper {
 public:
  void sleep(Duration duration, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    const Duration due = now_ + duration;
    pending_.push_back(due);
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return now_ >= due; });
    pending_.erase(std::find(pending_.begin(), pending_.end(), due));
    changed_.notify_all();
  }

  void advance(Duration by) {
    std::lock_guard guard(mutex_);
    now_ += by;
    changed_.notify_all();
  }
  void advanceSeconds(double seconds) { advance(syncSeconds(seconds)); }

  // The time left of each pending wait, soonest first.
  std::vector<Duration> pending() const {
    std::lock_guard guard(mutex_);
    std::vector<Duration> left;
    for (auto due : pending_) left.push_back(due - now_);
    std::sort(left.begin(), left.end());
    return left;
  }
  std::vector<double> pendingSeconds() const {
    std::vector<double> seconds;
    for (auto left : pending()) seconds.push_back(std::chrono::duration<double>(left).count());
    return seconds;
  }
  // Waits (in real time) until exactly `count` sleeps are pending.
  bool settlesAt(std::size_t count) const {
    return testsupport::eventually([&] { return pending().size() == count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  Duration now_{};
  std::vector<Duration> pending_;
};

}  // namespace tallowmere::synctest
