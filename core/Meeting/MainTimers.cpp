/*
 * Delays work on a private serial queue and then posts it to the main queue, with a shared flag
 * for cancelling.
 */
#include "core/Meeting/MainTimers.hpp"

#include <atomic>
#include <chrono>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"

namespace tallowmere {
namespace {

class FlagTimer final : public MainTimers::Timer {
 public:
  void cancel() override { cancelled = true; }
  // Atomic because the timer queue reads it while another thread may cancel.
  std::atomic<bool> cancelled = false;
};

}  // namespace

QueueMainTimers::QueueMainTimers(base::MainQueue& mainQueue)
    : mainQueue_(mainQueue), queue_(std::make_unique<base::SerialQueue>("app.tallowmere.meeting-timers")) {}

QueueMainTimers::~QueueMainTimers() { queue_->shutdown(); }

std::shared_ptr<MainTimers::Timer> QueueMainTimers::after(double seconds, std::function<void()> fire) {
  auto timer = std::make_shared<FlagTimer>();
  const auto delay = std::chrono::duration_cast<base::SerialQueue::Duration>(std::chrono::duration<double>(seconds));
  queue_->asyncAfter(delay, [this, timer, fire = std::move(fire)]() mutable {
    if (timer->cancelled) return;
    // Captures no `this`, so the posted work does not depend on this object still existing.
    mainQueue_.post([timer, fire = std::move(fire)] {
      // Checked again because a cancel can arrive while the work waits in the main queue.
      if (!timer->cancelled) fire();
    });
  });
  return timer;
}

}  // namespace tallowmere
