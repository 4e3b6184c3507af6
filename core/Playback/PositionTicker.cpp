/*
 * Repeats a beat by sleeping on the ticker's own queue, posting the beat to the main queue and
 * sleeping again. One shared Beating ties the observation, the sleeping task and the posted beats
 * together.
 */
#include "core/Playback/PositionTicker.hpp"

#include <atomic>
#include <chrono>

#include "base/MainQueue.hpp"

namespace tallowmere {

struct QueueTicker::Beating {
  std::chrono::steady_clock::duration interval;
  std::function<void()> beat;  // touched on the main thread only
  std::atomic<bool> ended{false};
};

QueueTicker::QueueTicker(base::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

base::Observation QueueTicker::every(double seconds, std::function<void()> beat) {
  auto beating = std::make_shared<Beating>();
  beating->interval =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  beating->beat = std::move(beat);
  schedule(beating);
  return base::Observation([beating] {
    beating->ended = true;
    beating->beat = nullptr;
  });
}

void QueueTicker::schedule(const std::shared_ptr<Beating>& beating) {
  queue_.asyncAfter(beating->interval, [this, beating] {
    if (beating->ended) return;
    mainQueue_.post([beating] {
      // Checked again here, since the observation may have ended while this beat waited in the
      // main queue.
      if (beating->ended) return;
      const auto beat = beating->beat;  // a copy: the beat may end its own observation
      if (beat) beat();
    });
    schedule(beating);
  });
}

}  // namespace tallowmere
