#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "core/App/LatestOnlyRuns.hpp"

namespace tallowmere::testing {
namespace {

// Work handed over while the first piece runs (held there until all of it is handed over): one more
// piece runs after the first, the last one handed over, and the queue's own work keeps its place.
TEST(LatestOnlyRunsTest, WorkHandedOverWhileOneRunsBecomesOneMoreRun) {
  struct Case {
    const char* name;
    int handedOverMeanwhile;
    bool dropped;  // the waiting piece is dropped before the first ends
    std::vector<int> ran;
    int replaced;  // the pieces handed over that answered they took a waiting one's place
  };
  const Case cases[] = {
      {"nothing meanwhile", 0, false, {0, -1}, 0},
      {"one meanwhile", 1, false, {0, 1, -1}, 0},
      {"many meanwhile", 25, false, {0, 25, -1}, 24},
      {"many meanwhile, then dropped", 25, true, {0, -1}, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> ran;  // written on the queue only
    int replaced = 0;
    {
      base::SerialQueue queue("test.latest-only-runs");
      LatestOnlyRuns runs(queue);
      std::promise<void> started;
      std::promise<void> letGo;
      auto held = letGo.get_future().share();
      EXPECT_FALSE(runs.submit([&, held] {
        started.set_value();
        held.wait();
        ran.push_back(0);
      }));
      started.get_future().wait();
      for (int n = 1; n <= c.handedOverMeanwhile; ++n)
        if (runs.submit([&ran, n] { ran.push_back(n); })) ++replaced;
      if (c.dropped) runs.dropWaiting();
      // The queue's own work, handed to it after the waiting piece, runs after it.
      queue.async([&ran] { ran.push_back(-1); });
      letGo.set_value();
      queue.sync([] {});
      queue.shutdown();
    }
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(replaced, c.replaced);
  }
}

// Once a run has taken its piece, the next piece handed over runs too: nothing is lost between turns.
TEST(LatestOnlyRunsTest, EveryPieceHandedOverWhenNoneWaitsRuns) {
  base::SerialQueue queue("test.latest-only-runs");
  LatestOnlyRuns runs(queue);
  std::vector<int> ran;
  for (int n = 0; n < 5; ++n) {
    EXPECT_FALSE(runs.submit([&ran, n] { ran.push_back(n); }));
    queue.sync([] {});
  }
  queue.shutdown();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace tallowmere::testing
