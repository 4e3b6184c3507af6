#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "core/Diagnostics/MainThreadWatch.hpp"

namespace tallowmere::platform {

// The main-thread watch's look timer: one thread of its own that sleeps until the armed moment
// (steady clock) and then calls `fire`, once per arming. Parked, it sleeps until armed again, so it
// costs nothing while the main thread is idle.
class ThreadLookTimer final : public MainThreadWatch::LookTimer {
 public:
  explicit ThreadLookTimer(std::function<void()> fire);
  ~ThreadLookTimer() override;  // stops and joins the thread

  void schedule(double secondsFromNow) override;
  void park() override;
  void cancel() override;

 private:
  void run();

  std::function<void()> fire_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace tallowmere::platform
