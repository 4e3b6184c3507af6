#pragma once

#include <functional>
#include <memory>

#include "base/QueueDeclarations.hpp"

namespace tallowmere {

// Work that runs on the main thread after a while, unless it was cancelled first: the fade of
// the meeting panel's confirmation line. Tests move time by hand.
class MainTimers {
 public:
  class Timer {
   public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
  };

  virtual ~MainTimers() = default;
  virtual std::shared_ptr<Timer> after(double seconds, std::function<void()> fire) = 0;
};

// Waits on a serial queue of its own, then hands the work to the main queue.
class QueueMainTimers final : public MainTimers {
 public:
  explicit QueueMainTimers(base::MainQueue& mainQueue);
  ~QueueMainTimers() override;
  std::shared_ptr<Timer> after(double seconds, std::function<void()> fire) override;

 private:
  base::MainQueue& mainQueue_;
  std::unique_ptr<base::SerialQueue> queue_;
};

}  // namespace tallowmere
