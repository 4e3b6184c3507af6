/*
 * Drives ChangeNotifier through a ManualMainQueue, whose work waits until the test calls drain(),
 * and checks the manual clock and sleeper. The notifier tests observe, notify and then drain, so
 * counts can be compared before and after delivery.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/ChangeNotifier.hpp"
#include "base/Clock.hpp"
#include "base/MainQueue.hpp"

namespace {

using namespace std::chrono_literals;

TEST(ChangeNotifier, DeliversOnTheMainQueueOnlyAndCoalescesBurstsOfChanges) {
  base::ManualMainQueue main;
  base::ChangeNotifier notifier(main);
  int calls = 0;
  auto observation = notifier.observe([&] {
    EXPECT_TRUE(main.isMainThread());
    ++calls;
  });

  std::thread background([&] {
    for (int i = 0; i < 100; ++i) notifier.notifyChanged();
  });
  // After the join all 100 notifications have been made, so a count of 0 shows they were queued
  // and not delivered on the calling thread.
  background.join();
  EXPECT_EQ(calls, 0);  // nothing runs before the main queue does
  main.drain();
  EXPECT_EQ(calls, 1);

  // Coalescing ends with a delivery: a change after the drain must queue a new one.
  notifier.notifyChanged();
  main.drain();
  EXPECT_EQ(calls, 2);
}

TEST(ChangeNotifier, EndedObservationsAreNotCalled) {
  base::ManualMainQueue main;
  base::ChangeNotifier notifier(main);
  int first = 0, second = 0;
  // The returned observation has to be kept, since letting go of it ends the observing, as
  // `scoped` shows below.
  auto keep = notifier.observe([&] { ++first; });
  base::Observation ended;
  ended = notifier.observe([&] { ++second; });
  ended.cancel();
  {
    auto scoped = notifier.observe([&] { ++second; });
  }
  notifier.notifyChanged();
  main.drain();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(ChangeNotifier, AnObserverMayEndAnotherDuringDelivery) {
  base::ManualMainQueue main;
  base::ChangeNotifier notifier(main);
  base::Observation later;
  int laterCalls = 0;
  // Registered before `later`, so its callback runs first and cancels an observer whose turn in
  // the same delivery is still to come.
  auto first = notifier.observe([&] { later.cancel(); });
  later = notifier.observe([&] { ++laterCalls; });
  notifier.notifyChanged();
  main.drain();
  EXPECT_EQ(laterCalls, 0);
}

TEST(ChangeNotifier, ADeliveryAfterTheNotifierIsGoneDoesNothing) {
  base::ManualMainQueue main;
  int calls = 0;
  {
    // Notifier and observation both end with this block, while the delivery still waits in `main`,
    // which outlives them.
    base::ChangeNotifier notifier(main);
    auto observation = notifier.observe([&] { ++calls; });
    notifier.notifyChanged();
  }
  main.drain();
  EXPECT_EQ(calls, 0);
}

TEST(ManualClock, SleepMovesWallAndContinuousTimeButNotUptime) {
  base::ManualClock clock;
  auto wall = clock.now();
  auto uptime = clock.uptime();
  auto continuous = clock.continuousUptime();
  clock.advance(2s);
  // 2 s awake and 60 s asleep: wall and continuous time gain 62 s, uptime 2 s.
  clock.sleepThrough(60s);
  EXPECT_EQ(clock.now() - wall, 62s);
  EXPECT_EQ(clock.uptime() - uptime, 2s);
  EXPECT_EQ(clock.continuousUptime() - continuous, 62s);

  base::ManualSleeper sleeper(&clock);
  // The sleeper moves the clock instead of waiting, so uptime becomes 2 + 5 = 7 s.
  sleeper.sleep(5s);
  EXPECT_EQ(clock.uptime() - uptime, 7s);
  EXPECT_EQ(sleeper.requested(), std::vector<base::Clock::Duration>{5s});
}

}  // namespace
