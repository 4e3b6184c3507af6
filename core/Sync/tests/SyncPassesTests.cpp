/*
 * Feeds SyncPasses with passes at chosen moments and checks the hourly lines and the summary it
 * makes of them. The moment comes in with each pass, so a line that is due comes out of the next
 * pass, and closeLine takes one early. A pass is reported as true when it was empty, false when it
 * moved something and nullopt when it failed; recording passes are counted apart.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/Sync/SyncPasses.hpp"

namespace tallowmere {
namespace {

using Moment = SyncPasses::Moment;
using Line = SyncPasses::Line;

// Seconds count from a base of 1.7e9 s after the clock's epoch, the same base the summary's
// lastPassAt is checked against.
Moment passesAt(double seconds) {
  return Moment{} + std::chrono::duration_cast<Moment::duration>(std::chrono::duration<double>(1.7e9 + seconds));
}

TEST(SyncPassesTest, ALineIsDueAnHourAfterItsFirstPassAndHoldsEveryPassSince) {
  struct Case {
    double secondPassAt;
    std::optional<Line> line;
  };
  for (const auto& [at, line] :
       {Case{3599.9, std::nullopt}, Case{3600, Line{2, 2, 0, 100, 100, 0}}, Case{90'000, Line{2, 2, 0, 100, 100, 0}}}) {
    SyncPasses passes;
    EXPECT_EQ(passes.pass(true, 100, passesAt(0)), std::nullopt);
    EXPECT_EQ(passes.pass(true, 100, passesAt(at)), line) << at;
  }
}

TEST(SyncPassesTest, ALineCountsEmptyMovedAndFailedPassesAndTheirDurations) {
  SyncPasses passes;
  passes.pass(true, 100, passesAt(0));
  passes.pass(false, 201, passesAt(10));
  passes.pass(std::nullopt, 40, passesAt(20));  // failed
  passes.recordingPass(passesAt(30));
  auto line = passes.pass(true, 3, passesAt(3600));
  // The fields are passes, empty, moved, mean and longest milliseconds, and recording passes. A
  // failed pass has no field of its own: 4 - 2 - 1 leaves 1.
  EXPECT_EQ(line, (Line{4, 2, 1, 86, 201, 1}));  // (100 + 201 + 40 + 3) / 4, fraction dropped
  // The next line begins at the pass that closed this one, without it.
  EXPECT_EQ(passes.pass(true, 7, passesAt(7199)), std::nullopt);
  // Counted from 3600, 7199 is one second short of the hour and 7200 is due. The mean is (7 + 9) /
  // 2 = 8.
  EXPECT_EQ(passes.pass(true, 9, passesAt(7200)), (Line{2, 2, 0, 8, 9, 0}));
}

TEST(SyncPassesTest, CloseLineTakesALineOnlyWhenItHoldsAPass) {
  SyncPasses passes;
  EXPECT_EQ(passes.closeLine(), std::nullopt);
  passes.recordingPass(passesAt(0));
  passes.recordingPass(passesAt(1));
  EXPECT_EQ(passes.closeLine(), (Line{0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(passes.closeLine(), std::nullopt);
  // After a close the next pass begins a new line, however long ago the old one began.
  EXPECT_EQ(passes.pass(true, 5, passesAt(100'000)), std::nullopt);
  EXPECT_EQ(passes.closeLine(), (Line{1, 1, 0, 5, 5, 0}));

  // A line opened by the hourly rule and still empty stays open across a close.
  SyncPasses opened;
  opened.pass(true, 1, passesAt(0));
  // The pass at 3600 closes the first line and opens an empty one that begins there. closeLine
  // leaves that start in place, so the pass at 7200 is an hour later and gives a line at once.
  ASSERT_TRUE(opened.pass(true, 1, passesAt(3600)));
  EXPECT_EQ(opened.closeLine(), std::nullopt);
  EXPECT_EQ(opened.pass(true, 1, passesAt(7200)), (Line{1, 1, 0, 1, 1, 0}));
}

TEST(SyncPassesTest, TheSummaryCountsSucceededPassesOfTheLastHourAndNamesTheLastPass) {
  SyncPasses passes;
  EXPECT_EQ(passes.summary(passesAt(0)), SyncPasses::Summary{});
  passes.pass(true, 10, passesAt(0));
  passes.pass(false, 11, passesAt(1));
  passes.pass(true, 12, passesAt(2));
  passes.pass(std::nullopt, 40, passesAt(3));
  passes.recordingPass(passesAt(4));
  struct Case {
    double at;
    std::int64_t passes;
    std::int64_t empty;
  };
  // A pass counts while it is less than an hour old: at 3600 the one at 0 drops out, and by 3602
  // the one at 2 has too.
  for (auto [at, count, empty] : {Case{3, 3, 2}, Case{3599, 3, 2}, Case{3600, 2, 1}, Case{3602, 0, 0}}) {
    auto summary = passes.summary(passesAt(at));
    EXPECT_EQ(summary.passesLastHour, count) << at;
    EXPECT_EQ(summary.emptyPassesLastHour, empty) << at;
    EXPECT_EQ(summary.lastPassMilliseconds, 40) << at;  // the failed pass is the last one
    ASSERT_TRUE(summary.lastPassAt);
    EXPECT_EQ(summary.lastPassAt->millisecondsSince1970, (1'700'000'000 + 3) * 1000LL);
  }
}

TEST(SyncPassesTest, PassesFromTwoThreadsAllLandInOneLine) {
  SyncPasses passes;
  passes.pass(true, 1, passesAt(0));
  std::vector<std::jthread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        if (t == 0)
          passes.pass(false, 2, passesAt(1));
        else
          passes.recordingPass(passesAt(1));
      }
    });
  // Clearing the vector joins both jthreads, so their passes have all landed before the line is
  // closed.
  threads.clear();
  // The 501 passes took 1 + 500 * 2 = 1001 ms, and 1001 / 501 is cut down to 1.
  EXPECT_EQ(passes.closeLine(), (Line{501, 1, 500, 1, 2, 500}));
}

}  // namespace
}  // namespace tallowmere
