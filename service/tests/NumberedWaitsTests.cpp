// The requests of a commit group wait for their group's end, each by its own number: an end wakes
// the waits it reached and leaves the later ones asleep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "service/Keeping/NumberedWaits.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::service::testing {
namespace {

using tallowmere::testsupport::eventually;

// Threads each waiting for a count to reach its number, under one lock, as the requests do.
struct Waiters {
  std::mutex lock;
  NumberedWaits waits;
  std::uint64_t count = 0;
  std::uint64_t picked = 0;  // a number woken for something else than the count
  int listed = 0;
  std::vector<std::uint64_t> returned;
  std::vector<std::jthread> threads;

  void start(std::uint64_t number) {
    threads.emplace_back([this, number] {
      NumberedWaits::Lock held(lock);
      // Listed in the same hold of the lock as the wait lists itself.
      ++listed;
      waits.wait(held, number, [&] { return count >= number || picked == number; });
      returned.push_back(number);
    });
  }
  bool allListed(int expected) {
    return eventually([&] {
      const std::lock_guard held(lock);
      return listed == expected;
    });
  }
  // Sets the count and wakes what it reached: how many waits that was.
  std::size_t reach(std::uint64_t to) {
    NumberedWaits::Lock held(lock);
    count = to;
    const auto reached = waits.reachedUpTo(to);
    held.unlock();
    NumberedWaits::wake(reached);
    return reached.size();
  }
  std::vector<std::uint64_t> returnedSoFar() {
    const std::lock_guard held(lock);
    auto sorted = returned;
    std::ranges::sort(sorted);
    return sorted;
  }
};

TEST(NumberedWaits, ACountWakesTheWaitsItReachedAndLeavesTheLaterOnesListed) {
  Waiters waiters;
  for (std::uint64_t number : {4, 1, 3, 2, 2}) waiters.start(number);
  ASSERT_TRUE(waiters.allListed(5));

  EXPECT_EQ(waiters.reach(2), 3u);
  ASSERT_TRUE(eventually([&] { return waiters.returnedSoFar().size() == 3; }));
  EXPECT_EQ(waiters.returnedSoFar(), (std::vector<std::uint64_t>{1, 2, 2}));

  // The later ones were still listed, not taken by the first count.
  EXPECT_EQ(waiters.reach(4), 2u);
  for (auto& thread : waiters.threads) thread.join();
  EXPECT_EQ(waiters.returnedSoFar(), (std::vector<std::uint64_t>{1, 2, 2, 3, 4}));
  EXPECT_EQ(waiters.reach(10), 0u) << "a wait that returned stayed listed";
}

// A flush handed to the request of one number wakes that request alone, the first one
// waiting when it is handed to whoever waits first.
TEST(NumberedWaits, OneNumberIsWokenOnItsOwnAndTheFirstWaitingIsFound) {
  Waiters waiters;
  for (std::uint64_t number : {5, 3, 4}) waiters.start(number);
  ASSERT_TRUE(waiters.allListed(3));
  {
    NumberedWaits::Lock held(waiters.lock);
    EXPECT_EQ(waiters.waits.firstUpTo(2), std::nullopt);
    EXPECT_EQ(waiters.waits.firstUpTo(4), std::optional<std::uint64_t>(3));
    EXPECT_EQ(waiters.waits.reachedAt(2).size(), 0u);
    waiters.picked = 4;
    const auto picked = waiters.waits.reachedAt(4);
    EXPECT_EQ(picked.size(), 1u);
    held.unlock();
    NumberedWaits::wake(picked);
  }
  ASSERT_TRUE(eventually([&] { return waiters.returnedSoFar() == std::vector<std::uint64_t>{4}; }));
  // The others stayed listed, and the one woken is no longer.
  {
    NumberedWaits::Lock held(waiters.lock);
    EXPECT_EQ(waiters.waits.firstUpTo(10), std::optional<std::uint64_t>(3));
  }
  EXPECT_EQ(waiters.reach(5), 2u);
  for (auto& thread : waiters.threads) thread.join();
  EXPECT_EQ(waiters.returnedSoFar(), (std::vector<std::uint64_t>{3, 4, 5}));
}

TEST(NumberedWaits, AWaitAlreadyReachedReturnsAtOnceAndIsNeverListed) {
  Waiters waiters;
  waiters.count = 5;
  {
    NumberedWaits::Lock held(waiters.lock);
    waiters.waits.wait(held, 3, [&] { return waiters.count >= 3; });
  }
  EXPECT_EQ(waiters.reach(10), 0u);
}

}  // namespace
}  // namespace tallowmere::service::testing
