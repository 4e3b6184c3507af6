/*
 * Runs a ShutdownWatch against a mock logind on a private bus. The announcement of a shutdown
 * reaches the test's callback through a manual main queue, so nothing is told until the test
 * drains it. The delay lock must be held during the callback and released afterwards; without
 * logind there is neither lock nor callback.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/MainQueue.hpp"
#include "platform/App/ShutdownWatch.hpp"
#include "platform/Capture/tests/MockLogind.hpp"

namespace {

using tallowmere::platform::ShutdownWatch;
using tallowmere::platform::testing::MockLogind;
using tallowmere::platform::testing::PrivateBus;

// Drains on the calling thread, again and again, because the work may be queued at any moment;
// gives false after 30 s.
template <typename Done>
bool drainUntil(base::ManualMainQueue& main, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    main.drain();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ShutdownWatch, TheMachineWaitsUntilTheMainThreadHasHandledTheShutdown) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  MockLogind logind;
  ASSERT_TRUE(logind.ready());
  base::ManualMainQueue main;
  int told = 0;
  bool heldWhileTold = false;
  ShutdownWatch watch(
      [&] {
        ++told;
        // Read inside the callback, the one place that shows whether the lock outlasts the
        // program's own work.
        heldWhileTold = logind.isHeld(0);
      },
      main);
  ASSERT_TRUE(logind.waitForInhibitors(1));
  EXPECT_EQ(logind.inhibitors()[0].what, "shutdown");
  EXPECT_EQ(logind.inhibitors()[0].mode, "delay");
  EXPECT_TRUE(watch.holdsDelay());

  logind.prepareForShutdown(false);  // a shutdown called off: nothing to do
  logind.prepareForShutdown(true);
  ASSERT_TRUE(drainUntil(main, [&] { return told == 1; }));
  EXPECT_TRUE(heldWhileTold) << "the lock is let go only after the program has done its part";
  EXPECT_FALSE(logind.isHeld(0, true));
  EXPECT_FALSE(watch.holdsDelay());
  // A late second notice, such as one for the shutdown called off, would raise the count to 2
  // here.
  main.drain();
  EXPECT_EQ(told, 1);
}

TEST(ShutdownWatch, WithoutLogindNothingIsHeldOrTold) {
  PrivateBus bus;  // a system bus without logind on it
  ASSERT_TRUE(bus.ready());
  base::ManualMainQueue main;
  ShutdownWatch watch([] { FAIL() << "no shutdown without logind"; }, main);
  EXPECT_FALSE(watch.holdsDelay());
  main.drain();
}

}  // namespace
