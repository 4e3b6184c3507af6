#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "base/Clock.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/tests/MemoryStoreLog.hpp"
#include "core/Sync/DeletionLimiter.hpp"

namespace tallowmere {
namespace {

using LimiterMoment = DeletionLimiter::Moment;

LimiterMoment limiterAt(double seconds) {
  return LimiterMoment{} +
         std::chrono::duration_cast<LimiterMoment::duration>(std::chrono::duration<double>(1.7e9 + seconds));
}

TEST(DeletionLimiterTest, MoreThanTenWithinAnHourPassTheLimit) {
  struct Case {
    int noted;
    std::int64_t adding;
    bool passes;
  };
  for (auto [noted, adding, passes] : {Case{10, 0, false}, Case{10, -3, false}, Case{10, 1, true}, Case{9, 1, false},
                                       Case{5, 6, true}, Case{0, 10, false}, Case{0, 11, true}}) {
    DeletionLimiter limiter;
    for (int i = 0; i < noted; ++i) limiter.note(limiterAt(0));
    EXPECT_EQ(limiter.wouldPass(adding, limiterAt(10)), passes) << noted << " + " << adding;
  }
}

TEST(DeletionLimiterTest, AMomentExactlyAnHourOldNoLongerCounts) {
  DeletionLimiter limiter;
  for (int i = 0; i < 10; ++i) limiter.note(limiterAt(0));
  EXPECT_EQ(limiter.recent(limiterAt(0)), 10);
  EXPECT_EQ(limiter.recent(limiterAt(3599)), 10);
  EXPECT_TRUE(limiter.wouldPass(1, limiterAt(3599)));
  EXPECT_FALSE(limiter.wouldPass(1, limiterAt(3600)));
  EXPECT_EQ(limiter.recent(limiterAt(3600)), 0);
  // A clock set back leaves a later moment counted.
  limiter.note(limiterAt(5000));
  EXPECT_EQ(limiter.recent(limiterAt(4000)), 1);
}

TEST(DeletionLimiterTest, AdmittingChecksAndNotesAtOnceSoRacingCallersNeverPassTen) {
  DeletionLimiter limiter;
  std::atomic<int> admitted{0};
  std::vector<std::jthread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      for (int i = 0; i < 10; ++i)
        if (limiter.admit(limiterAt(1))) ++admitted;
    });
  callers.clear();
  EXPECT_EQ(admitted.load(), 10);
  EXPECT_EQ(limiter.recent(limiterAt(1)), 10);
  // A deletion admitted and then not carried out gives its place back.
  limiter.withdraw(limiterAt(1));
  EXPECT_TRUE(limiter.admit(limiterAt(2)));
  EXPECT_FALSE(limiter.admit(limiterAt(2)));
}

// The program starts again with a limiter of its own: the deletions of the last hour still count.
TEST(DeletionLimiterTest, TheMomentsKeptInTheStoreCountAfterAStartAgain) {
  char pattern[] = "/tmp/tallowmere-limiter-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  const auto openStore = [&] {
    auto opening =
        RecordStore::open(folder / "record-store.sqlite", base::UUID::random(),
                          std::make_shared<testing::MemoryStoreLog>(), std::make_shared<base::ManualClock>());
    EXPECT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    return std::get<RecordStore::Ready>(opening).store;
  };
  {
    auto store = openStore();
    DeletionLimiter limiter(store);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(limiter.admit(limiterAt(i)));
    limiter.note(limiterAt(100));
    limiter.note(limiterAt(101));
    limiter.withdraw(limiterAt(101));  // not carried out after all
    limiter.note(limiterAt(102));
  }
  auto store = openStore();
  DeletionLimiter again(store);
  EXPECT_EQ(again.recent(limiterAt(200)), 10);
  EXPECT_TRUE(again.wouldPass(1, limiterAt(200)));
  EXPECT_FALSE(again.admit(limiterAt(200)));
  // An hour after the first, it no longer counts: one place comes free.
  EXPECT_TRUE(again.admit(limiterAt(3600)));
  EXPECT_FALSE(again.admit(limiterAt(3600.5)));
  // The store keeps no moment the clock cannot hold: such a row is dropped, not converted.
  ASSERT_EQ(store->sync().setDeletionMoments({-5, std::numeric_limits<std::int64_t>::max(), 1'700'000'000'000}),
            RecordStore::Outcome::done);
  EXPECT_EQ(DeletionLimiter(store).recent(limiterAt(0)), 1);
  store.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tallowmere
