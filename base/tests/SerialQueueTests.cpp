/*
 * Exercises base::SerialQueue from outside: order and mutual exclusion, synchronous calls, thread
 * naming, delayed work and shutdown. Work writes to plain locals of the test, which is sound only
 * because the queue runs one piece at a time and the test waits, by sync, a future or shutdown,
 * before it reads them. The last two tests cover lock trouble: captures that queue more work as
 * they are destroyed, and a queue that waits for itself.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/SerialQueue.hpp"

namespace {

using namespace std::chrono_literals;
using base::SerialQueue;

TEST(SerialQueue, RunsEachProducersWorkInOrderAndNeverTwoAtOnce) {
  SerialQueue queue("app.tallowmere.test");
  constexpr int producers = 4, perProducer = 2000;
  // Sized before any thread starts, so the outer vector never reallocates while work appends to
  // its own inner list.
  std::vector<std::vector<int>> seen(producers);
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < perProducer; ++i)
        queue.async([&, p, i] {
          // fetch_add returns the value before the addition: anything but 0 means another piece of
          // work is between its add and its subtract.
          if (running.fetch_add(1) != 0) overlapped = true;
          seen[p].push_back(i);  // unsynchronised on purpose: the queue must serialise it
          running.fetch_sub(1);
        });
    });
  }
  for (auto& t : threads) t.join();
  // With the producers joined, all 8000 pieces are queued, so this empty call returns only after
  // they have run. Without it the lists could be read while still being written.
  queue.sync([] {});
  EXPECT_FALSE(overlapped);
  for (const auto& list : seen) {
    // ASSERT leaves the test on a wrong size, which keeps the indexing below in range.
    ASSERT_EQ(list.size(), static_cast<std::size_t>(perProducer));
    for (int i = 0; i < perProducer; ++i) ASSERT_EQ(list[i], i);
  }
}

TEST(SerialQueue, SyncAnswersOnTheQueueAndWorksFromAnotherQueue) {
  SerialQueue store("app.tallowmere.record-store");
  SerialQueue caller("app.tallowmere.scan");
  // The inner call is made from the other queue's thread and blocks it until the store answers. 42
  // comes back only if the innermost function ran on the store.
  int answer = caller.sync([&] { return store.sync([&] { return store.isCurrent() ? 42 : -1; }); });
  EXPECT_EQ(answer, 42);
  EXPECT_FALSE(store.isCurrent());
}

TEST(SerialQueue, NamesItsThreadAfterTheRoleInItsLabel) {
  SerialQueue queue("app.tallowmere.recording-session");
  // pthread_self names the calling thread, so the name has to be read from work on the queue.
  std::string name = queue.sync([] {
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    return std::string(buffer);
  });
  EXPECT_EQ(name, "recording-sessi");  // the system keeps 15 bytes
  EXPECT_EQ(queue.label(), "app.tallowmere.recording-session");
}

TEST(SerialQueue, DelayedWorkRunsByDueTimeNotByOrderGiven) {
  // Due times a second apart: a busy machine that stops this thread between two calls for a
  // moment does not change their order.
  SerialQueue queue("app.tallowmere.test");
  std::vector<int> order;
  std::promise<void> lastRan;
  auto done = lastRan.get_future();
  // Given in the order 3, 2, 1 but due in the order 1, 2, 3, so a queue that ignored due times
  // would fail.
  queue.asyncAfter(2s, [&] {
    order.push_back(3);
    lastRan.set_value();
  });
  queue.asyncAfter(1s, [&] { order.push_back(2); });
  queue.async([&] { order.push_back(1); });
  // The 60 s are only a ceiling: the last work is due after 2 s and the wait ends as soon as it
  // sets the promise.
  ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueue, ShutdownFinishesDueWorkAndDropsTheRest) {
  std::vector<int> done;
  {
    SerialQueue queue("app.tallowmere.test");
    // Holds the first work in place, so that the rest is queued behind it and shutdown finds work
    // still to finish.
    std::atomic<bool> release{false};
    queue.async([&] {
      while (!release) std::this_thread::yield();
      done.push_back(1);
    });
    queue.async([&] { done.push_back(2); });
    queue.asyncAfter(1h, [&] { done.push_back(99); });
    // Must come before shutdown, which waits for the due work: the first piece spins until this is
    // set.
    release = true;
    queue.shutdown();
    queue.async([&] { done.push_back(3); });  // after shutdown: dropped
    queue.shutdown();                         // twice is fine
  }
  EXPECT_EQ(done, (std::vector<int>{1, 2}));
}

// Runs its action when the last reference to it goes, as a captured object whose owner hands
// work on from its destructor does.
struct OnLettingGo {
  std::function<void()> action;
  ~OnLettingGo() {
    if (action) action();
  }
};

TEST(SerialQueue, WhatWorkCapturedIsLetGoOutsideTheQueuesOwnLock) {
  struct Case {
    const char* shows;
    bool delayedAndDroppedAtShutdown;
  };
  const Case cases[] = {
      {"work that ran lets go of its captures where they may queue more work", false},
      {"delayed work dropped at shutdown lets go of its captures where they may queue more work", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // A bare pointer, so that a stuck queue can be abandoned; an owner would run its destructor on
    // leaving the loop.
    auto* queue = new SerialQueue("app.tallowmere.test");
    // Shared because std::function needs a copyable callable and a promise cannot be copied.
    auto letGo = std::make_shared<std::promise<void>>();
    auto done = letGo->get_future();
    auto held = std::make_shared<OnLettingGo>();
    held->action = [queue, letGo] {
      queue->async([] {});
      letGo->set_value();
    };
    std::thread stopper;
    if (c.delayedAndDroppedAtShutdown) {
      // Moved, not copied: with no reference left here, the action runs when the queue drops the
      // work.
      queue->asyncAfter(1h, [held = std::move(held)] {});
      // On a thread of its own, so that a shutdown that hangs is caught by the timed wait below.
      stopper = std::thread([queue] { queue->shutdown(); });
    } else {
      queue->async([held = std::move(held)] {});
    }
    const bool finished = done.wait_for(60s) == std::future_status::ready;
    EXPECT_TRUE(finished) << "the queue waits on its own lock";
    if (!finished) {
      // The queue's thread is stuck for good: leave it and its queue behind rather than hang too.
      if (stopper.joinable()) stopper.detach();
      continue;
    }
    // The shutdown call must have returned before the queue it runs on is deleted.
    if (stopper.joinable()) stopper.join();
    delete queue;
  }
}

TEST(SerialQueueDeathTest, SyncFromTheQueueItselfStopsTheProgram) {
  // The queue has a thread of its own, and forking a process with threads is fragile; this style
  // runs the test program afresh for the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        SerialQueue queue("app.tallowmere.test");
        queue.sync([&] { queue.sync([] {}); });
      },
      "called on queue app.tallowmere.test from itself");
}

}  // namespace
