/*
 * Checks that a noted path is recognised for less than five seconds of uptime, that noting it
 * again starts the time anew, and that notes from several threads are all kept. A ManualClock
 * stands in for time, so nothing here waits.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/Clock.hpp"
#include "core/Formats/OwnWrites.hpp"

namespace {

using namespace std::chrono_literals;

TEST(OwnWrites, ANoteCountsForFiveSecondsOfUptime) {
  struct Case {
    const char* name;
    base::Clock::Duration awake;
    base::Clock::Duration asleep;
    bool contained;
  };
  const Case cases[] = {
      {"at once", 0s, 0s, true},
      {"just under five seconds", 4999ms, 0s, true},
      {"at five seconds", 5s, 0s, false},
      {"later", 60s, 0s, false},
      // Uptime stands still in sleep: a write noted just before sleep still counts just after it.
      {"across a long sleep", 1s, 3600s, true},
  };
  for (const auto& c : cases) {
    base::ManualClock clock;
    tallowmere::OwnWrites writes(clock);
    writes.note("/r/2026-01-01 100000/details.json");
    clock.advance(c.awake);
    // Had the 3600 s of sleep counted, the note with 1 s awake would have run out.
    clock.sleepThrough(c.asleep);
    EXPECT_EQ(writes.contains("/r/2026-01-01 100000/details.json"), c.contained) << c.name;
    EXPECT_FALSE(writes.contains("/r/2026-01-01 100000/transcription.json")) << c.name;
  }
}

TEST(OwnWrites, NotingAgainRenewsTheNote) {
  base::ManualClock clock;
  tallowmere::OwnWrites writes(clock);
  writes.note("/r/a.json");
  clock.advance(4s);
  writes.note("/r/a.json");
  clock.advance(4s);
  // Eight seconds have passed since the first note but only four since the second, so the path
  // counts only if the second note replaced the first time.
  EXPECT_TRUE(writes.contains("/r/a.json"));
}

TEST(OwnWrites, NotesFromManyThreadsAreAllKept) {
  base::ManualClock clock;
  tallowmere::OwnWrites writes(clock);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes t while earlier threads may
    // still be running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) writes.note("/r/" + std::to_string(t) + "-" + std::to_string(i));
    });
  }
  // Joining comes before the checks, so the 800 notes are complete. The clock never moves, so none
  // can run out.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(writes.contains("/r/" + std::to_string(t) + "-" + std::to_string(i)));
  }
}

}  // namespace
