#pragma once

#include <functional>
#include <memory>

namespace tallowmere {

// One-shot timers whose work runs on the main thread: the driver's deadlines. The shell gives the
// program's main-queue timers; tests fire them by hand.
class UpdateTimers {
 public:
  class Timer {
   public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
  };
  virtual ~UpdateTimers() = default;
  virtual std::shared_ptr<Timer> after(double seconds, std::function<void()> fire) = 0;
};

}  // namespace tallowmere
