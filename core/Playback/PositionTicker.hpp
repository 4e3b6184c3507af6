#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/ChangeNotifier.hpp"
#include "base/SerialQueue.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

// The player's beat: a function called on the main thread at a steady interval while sound
// plays. Behind an interface so that tests beat it by hand.
class PositionTicker {
 public:
  virtual ~PositionTicker() = default;
  // Calls `beat` on the main thread every `seconds` (monotonic clock) until the observation
  // ends. Ended on the main thread, no beat runs after that.
  [[nodiscard]] virtual base::Observation every(double seconds, std::function<void()> beat) = 0;
};

// Sleeps on a queue of its own ("app.tallowmere.playback-ticker") and posts each beat to the
// main queue.
class QueueTicker final : public PositionTicker {
 public:
  explicit QueueTicker(base::MainQueue& mainQueue);
  base::Observation every(double seconds, std::function<void()> beat) override;

 private:
  struct Beating;
  void schedule(const std::shared_ptr<Beating>& beating);

  base::MainQueue& mainQueue_;
  base::SerialQueue queue_{"app.tallowmere.playback-ticker"};
};

}  // namespace tallowmere
