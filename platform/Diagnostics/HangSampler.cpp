/*
 * Runs one thread that sleeps until a stall is reported, then samples it into a hang capture. The
 * mutex guards only the two flags and is released while sampling, so neither a new report nor the
 * destructor waits for a sample.
 */
#include "platform/Diagnostics/HangSampler.hpp"

#include <pthread.h>

#include <chrono>

#include "core/Diagnostics/MainThreadWatch.hpp"
#include "platform/Crash/CrashHandler.hpp"

namespace tallowmere::platform {

HangSampler::HangSampler(std::weak_ptr<MainThreadWatch> watch) : watch_(std::move(watch)) {
  thread_ = std::thread([this] { run(); });
}

HangSampler::~HangSampler() {
  {
    std::lock_guard guard(mutex_);
    finished_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void HangSampler::stillStalled(double) {
  std::lock_guard guard(mutex_);
  asked_ = true;
  changed_.notify_all();
}

void HangSampler::run() {
  ::pthread_setname_np(::pthread_self(), "tallowmere.hang");
  std::unique_lock guard(mutex_);
  while (!finished_) {
    changed_.wait(guard, [this] { return asked_ || finished_; });
    if (finished_) break;
    asked_ = false;
    auto watch = watch_.lock();
    if (!watch) continue;
    guard.unlock();
    auto stalled = watch->stalledSeconds();
    // A stall that ended before this thread woke gives no value, hence no capture and no loop.
    auto capture = stalled ? CrashHandler::HangCapture::begin(*stalled) : nullptr;
    double last = stalled.value_or(0);
    for (int n = 0; capture && n < mostSamples; ++n) {
      stalled = watch->stalledSeconds();
      // A shorter time means a new stall began between samples: 2.4 followed by 0.1 ends this
      // capture with length 2.4.
      if (!stalled || *stalled < last) break;  // the loop beat: the stall is over
      last = *stalled;
      capture->sample(last);
      std::unique_lock pause(mutex_);
      if (changed_.wait_for(pause, std::chrono::milliseconds(100), [this] { return finished_; })) break;
    }
    if (capture) capture->finish(last);
    guard.lock();
  }
}

}  // namespace tallowmere::platform
