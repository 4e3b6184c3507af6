/*
 * Checks the choice of a reference clip with a table of segment lists, all run with limits of 3
 * and 9.5 s.
 */
#include <gtest/gtest.h>

#include "core/Transcription/Audio/ClipPicker.hpp"

namespace {

using tallowmere::ClipPicker;
using Segment = tallowmere::TranscriptionResult::Segment;
using Pick = ClipPicker::Pick;

// Text and label are fillers, since the choice looks only at start and end.
Segment segment(double start, double end, const char* label = "A") {
  return Segment{marlowgate::Seconds(start), marlowgate::Seconds(end), "words", label, std::nullopt};
}

TEST(ClipPicker, PicksTheLongestFittingSegmentElseCutsALongerOne) {
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    std::optional<Pick> pick;
  };
  // Both limits count as fitting: 5 to 14.5 is exactly 9.5 s long and beats 0 to 3. In the first
  // case 2.5 s is too short, and of the two 8 s segments the earlier wins.
  const std::vector<Case> cases{
      {"the first of two equal longest within the limits",
       {segment(0, 2.5), segment(10, 18), segment(30, 38, "B")},
       Pick{10, 18}},
      {"a long segment is cut to the maximum from its start", {segment(100, 120)}, Pick{100, 109.5}},
      {"a short one of at least 2 s is taken whole", {segment(4, 6.5)}, Pick{4, 6.5}},
      {"a fitting segment wins over a longer one", {segment(0, 40), segment(50, 53)}, Pick{50, 53}},
      {"the limits themselves fit", {segment(0, 3), segment(5, 14.5)}, Pick{5, 14.5}},
      {"only segments under 2 s", {segment(0, 1.9), segment(3, 4)}, std::nullopt},
      {"no segments", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipPicker::pick(c.segments, 3, 9.5), c.pick) << c.name;
}

}  // namespace
