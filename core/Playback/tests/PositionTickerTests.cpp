/*
 * Runs QueueTicker against a main queue that the test drains by hand. Beats come with real time
 * but are heard only inside drain(), so a test can end an observation while a beat is still
 * waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Playback/PositionTicker.hpp"

namespace tallowmere {
namespace {

// Drains the main queue until `done` holds, for at most 30 s.
template <typename Done>
bool drainUntil(base::ManualMainQueue& main, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    main.drain();
    std::this_thread::yield();
  }
  return true;
}

TEST(QueueTicker, BeatsOnTheMainQueueAndNeverAfterItsObservationEnded) {
  base::ManualMainQueue main;
  QueueTicker ticker(main);
  int beats = 0;
  auto observation = ticker.every(0.001, [&] { ++beats; });
  ASSERT_TRUE(drainUntil(main, [&] { return beats >= 3; }));

  // A beat already posted when the observation ends is dropped.
  ASSERT_TRUE(drainUntil(main, [&] { return main.pendingCount() > 0; }));
  // The count is read with a beat still pending, so the drain after the cancel would raise it if
  // that beat ran.
  const int seen = beats;
  observation.cancel();
  main.drain();
  EXPECT_EQ(beats, seen);
}

TEST(QueueTicker, ABeatMayEndItsOwnObservation) {
  base::ManualMainQueue main;
  QueueTicker ticker(main);
  int beats = 0;
  // Declared ahead of the ticker call because the beat captures it by reference and cancels it
  // from within.
  base::Observation observation;
  observation = ticker.every(0.001, [&] {
    ++beats;
    observation.cancel();
  });
  ASSERT_TRUE(drainUntil(main, [&] { return beats >= 1; }));
  main.drain();
  EXPECT_EQ(beats, 1);
}

}  // namespace
}  // namespace tallowmere
