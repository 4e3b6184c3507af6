#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/Sync/DeletionLimiter.hpp"

namespace tallowmere {
namespace {

using LimiterMoment = DeletionLimiter::Moment;

LimiterMoment limiterAt(double seconds) {
  return LimiterMoment{} + std::chrono::duration_cast<LimiterMoment::duration>(std::chrono::duration<double>(
                               1.7e9 + seconds));
}

TEST(DeletionLimiterTest, MoreThanTenWithinAnHourPassTheLimit) {
  struct Case {
    int noted;
    std::int64_t adding;
    bool passes;
  };
  for (auto [noted, adding, passes] :
       {Case{10, 0, false}, Case{10, -3, false}, Case{10, 1, true}, Case{9, 1, false}, Case{5, 6, true},
        Case{0, 10, false}, Case{0, 11, true}}) {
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

}  // namespace
}  // namespace tallowmere
