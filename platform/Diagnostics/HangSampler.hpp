#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tallowmere {
class MainThreadWatch;
}

namespace tallowmere::platform {

// Samples the main thread's stack while a stall goes on, into a hang capture that the next
// launch's collector reports (also when the person forces the program to quit mid-hang). The
// watch's `stillStalled` calls `stillStalled` at two seconds; a thread of its own then takes a
// sample every 100 ms, at most 100, until the loop beats again. Needs the crash handler installed
// and `CrashHandler::watchMainThread` called on the main thread; otherwise it does nothing.
class HangSampler {
 public:
  explicit HangSampler(std::weak_ptr<MainThreadWatch> watch);
  ~HangSampler();  // ends a sampling under way and joins the thread
  HangSampler(const HangSampler&) = delete;
  HangSampler& operator=(const HangSampler&) = delete;

  static constexpr int mostSamples = 100;

  void stillStalled(double seconds);

 private:
  void run();

  std::weak_ptr<MainThreadWatch> watch_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace tallowmere::platform
