/*
 * Tests how the marks of an attendee add up to a sampling level from 0 to 3, and how the levels
 * before and after a click are told apart as an outcome.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Naming/MarkSampling.hpp"

namespace tallowmere {
namespace {

TEST(MarkSampling, MarksCountOnlyAMinuteAfterTheLastCountedMarkUpToThree) {
  struct Case {
    const char* name;
    std::vector<double> times;
    int level;
  };
  // In 0, 50, 100 the mark at 50 is skipped and 100 is still measured from 0, giving level 2;
  // measured from 50 it would not count. In 10, 69.99, 70 the second mark is 59.99 seconds after
  // the first and is skipped, while the third is exactly 60 after it and counts.
  const std::vector<Case> cases = {
      {"no marks", {}, 0},
      {"marks within a minute of the first", {0, 30, 59.9}, 1},
      {"exactly a minute apart counts", {0, 60}, 2},
      {"a skipped mark does not move the anchor", {0, 50, 100}, 2},
      {"times are sorted first", {130, 0, 65}, 3},
      {"never above three", {0, 60, 120, 180, 240}, 3},
      {"a mark just short of a minute after the anchor", {10, 69.99, 70}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkSampling::level(c.times), c.level) << c.name;
}

// Marks count by their place on the recording's time line, in any order; removed marks are the
// caller's to leave out.
TEST(MarkSampling, TheLevelOfMarksIsTheLevelOfTheirTimes) {
  const auto markAt = [](double second) {
    RecordingMark mark;
    mark.at = marlowgate::Seconds{second};
    return mark;
  };
  EXPECT_EQ(MarkSampling::levelOf({}), 0);
  EXPECT_EQ(MarkSampling::levelOf({markAt(0), markAt(30)}), 1);
  EXPECT_EQ(MarkSampling::levelOf({markAt(130), markAt(0), markAt(65)}), 3);
  EXPECT_EQ(MarkSampling::levelOf({markAt(0), markAt(50), markAt(100)}), 2);
}

// An unchanged level means the click came too soon while below 3, but a finished attendee at 3.
TEST(MarkSampling, OutcomeTellsARaisedLevelASpacedOutClickAndAFullySampledAttendee) {
  struct Case {
    int before;
    int after;
    MarkSampling::Outcome outcome;
  };
  const std::vector<Case> cases = {
      {0, 1, MarkSampling::LevelReached{1}},  {1, 2, MarkSampling::LevelReached{2}},
      {1, 1, MarkSampling::WithinSpacing{}},  {2, 2, MarkSampling::WithinSpacing{}},
      {3, 3, MarkSampling::AlreadySampled{}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarkSampling::outcome(c.before, c.after), c.outcome) << c.before << " -> " << c.after;
}

}  // namespace
}  // namespace tallowmere
