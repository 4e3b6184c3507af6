#include "core/Naming/VoiceStripGeometry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowmere {
namespace {

std::vector<StripPlace> stripAt(const std::vector<double>& starts) {
  std::vector<StripPlace> places;
  for (std::size_t i = 0; i < starts.size(); ++i) places.push_back({std::int64_t(i * 2), starts[i], {}, {}, {}});
  return places;
}

TEST(VoiceStripGeometry, AMarkLiesAtItsShareOfTheRecordDownTheUsableHeight) {
  struct Case {
    double start, length, height, centre;
  };
  // height 105: usable 100, marks from 2.5 to 102.5
  const std::vector<Case> cases{
      {0, 100, 105, 2.5},     {50, 100, 105, 52.5},
      {100, 100, 105, 102.5}, {250, 100, 105, 102.5},  // beyond the end: at the bottom
      {30, 0, 105, 2.5},                               // a record of no length: at the top
      {-4, 100, 105, 2.5},    {10, 100, 3, 2.5},       // no usable height
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(VoiceStripGeometry::centre(c.start, c.length, c.height), c.centre)
        << c.start << " of " << c.length << " in " << c.height;
}

TEST(VoiceStripGeometry, ThePointerPicksTheNearestMarkWithinFivePoints) {
  // centres at 12.5, 22.5 and 52.5 in a strip of 105 points over 100 seconds
  const auto places = stripAt({10, 20, 50});
  struct Case {
    double y;
    std::optional<std::size_t> picked;
  };
  const std::vector<Case> cases{
      {12.5, 0},
      {17.5, 0},  // halfway between two: the earlier wins the tie
      {17.6, 1},
      {57.5, 2},             // 5 points away still picks
      {58.5, std::nullopt},  // 6 points away picks nothing
      {35, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(VoiceStripGeometry::nearest(places, 100, c.y, 105), c.picked) << c.y;
  EXPECT_EQ(VoiceStripGeometry::nearest({}, 100, 10, 105), std::nullopt);
  EXPECT_EQ(VoiceStripGeometry::nearest(places, 0, 3, 105), std::optional<std::size_t>(0))
      << "length 0: every mark at the top, the first kept";
}

}  // namespace
}  // namespace tallowmere
