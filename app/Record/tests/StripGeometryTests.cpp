/*
 * Pins down the arithmetic that turns seconds into points along the strip, and points back into
 * seconds. Each test calls free functions of StripGeometry with plain numbers, so no widget is
 * shown and no order of calls matters. Results are compared exactly, which the round numbers in
 * the tables allow.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Record/Strip/StripGeometry.hpp"

namespace tallowmere::app {
namespace {

namespace G = StripGeometry;

TEST(StripGeometry, BarsAreClampedToTheRecordAndNeverThinnerThanTheirMinimum) {
  struct Case {
    const char* name;
    SecondsRange range;
    double length;
    double minimum;
    G::Bar bar;
  };
  // Over 400 points a 100-second record has 4 points to the second, so 25 to 50 becomes x 100 and
  // width 100. Of a range that sticks out, the part inside the record counts: -10 to 10 leaves 10
  // seconds, 40 points. The minimum holds even at x 400, where the bar reaches past the edge.
  const Case cases[] = {
      {"in the middle", {25, 50}, 100, 2, {100, 100}},
      {"a moment is drawn at the minimum", {50, 50}, 100, 3, {200, 3}},
      {"starting before the record", {-10, 10}, 100, 2, {0, 40}},
      {"running past its end", {90, 130}, 100, 2, {360, 40}},
      {"wholly after the end sits on the right edge", {120, 130}, 100, 2, {400, 2}},
      {"a record under a second is placed as one second", {0, 0.25}, 0.5, 0, {0, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(G::bar(c.range, c.length, 400, c.minimum), c.bar) << c.name;
}

TEST(StripGeometry, TicksThinOutUntilTheirLabelsFit) {
  struct Case {
    const char* name;
    double length;
    double width;
    double label;
    double step;
    std::vector<double> ticks;
  };
  // 7200 seconds on 300 points is 24 seconds to the point, so a 600 s step spans 25 points and an
  // 1800 s step 75. A label of 13 just fits the 25, so 12 points of room go with it; a label of 50
  // needs 62 and takes 1800. The record's own end gets no tick.
  const Case cases[] = {
      {"a short record: one tick at 0", 30, 600, 50, 600, {0}},
      {"two hours on 300 points: half hours", 7200, 300, 50, 1800, {0, 1800, 3600, 5400}},
      {"a spacing exactly as wide as the label and its room is taken",
       7200,
       300,
       13,
       600,
       {0, 600, 1200, 1800, 2400, 3000, 3600, 4200, 4800, 5400, 6000, 6600}},
      {"too narrow for any: four hours", 36000, 50, 50, 14400, {0, 14400, 28800}},
      {"no width yet", 7200, 0, 50, 600, {0, 600, 1200, 1800, 2400, 3000, 3600, 4200, 4800, 5400, 6000, 6600}},
      {"a length that is not a number: no ticks", std::nan(""), 300, 50, 600, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(G::tickStep(c.length, c.width, c.label), c.step) << c.name;
    EXPECT_EQ(G::ticks(c.length, c.width, c.label), c.ticks) << c.name;
  }
}

TEST(StripGeometry, AxisWordLabelsStandAtTheirStretchesAndHideTheTicksTheyCover) {
  // A 1000-second record on 600 points of lanes after 100 points of names; clock labels 50 wide.
  const G::AxisWidths widths{50, 90, 120};
  const auto axis = G::axis(1000, 100, 700, widths, {{500, 700}}, {{100, 150}, {800, std::nullopt}});
  EXPECT_EQ(axis.ticks, (std::vector<double>{0, 600}));
  // The gap's words fit nowhere clear of the 600 s tick: they keep their start and hide the tick.
  // The short stretch's label is cut to its 30 points and hides the 0 tick beside it; the open
  // stretch's label stands at its start.
  const StripRowLabels::Placement expected{{400, 160, 580}, {0, 1}, {}};
  // At 0.6 points to the second after 100 points of names, the labels start at 100 + 300, 100 + 60
  // and 100 + 480.
  EXPECT_EQ(axis.placement, expected);
}

TEST(StripGeometry, TheNameColumnTakesTheWidestNameButNoMoreThanAQuarterOr132Points) {
  struct Case {
    bool inRow;
    double strip;
    double widest;
    double width;
  };
  // A quarter of 400 is 100, but a quarter of 800 is 200 and over the cap of 132. A widest name of
  // 40 gets 46, six points more than its own width. A strip of width 0 is not held to its quarter,
  // so the cap alone applies.
  const Case cases[] = {
      {true, 800, 150, 0}, {false, 400, 150, 100}, {false, 800, 150, 132}, {false, 800, 40, 46}, {false, 0, 150, 132},
  };
  for (const auto& c : cases)
    EXPECT_EQ(G::nameWidth(c.inRow, c.strip, c.widest), c.width) << c.strip << " " << c.widest;
}

TEST(StripGeometry, ThePointerAndThePlayheadMeetTheSameTime) {
  struct Case {
    double x;
    double time;
  };
  const Case cases[] = {{0, 0}, {-20, 0}, {150, 500}, {300, 1000}, {900, 1000}};
  for (const auto& c : cases) EXPECT_EQ(G::timeAt(c.x, 300, 1000), c.time) << c.x;
  EXPECT_EQ(G::timeAt(150, 0, 1000), 0) << "not measured yet";

  // 500 of 1000 seconds lies at 150; the playhead's left edge is 0.75 before it.
  EXPECT_EQ(G::playheadX(500, 1000, 300), 149.25) << "centred on the position";
  EXPECT_EQ(G::badgeX(0, 1000, 300, 60), 0) << "at 0 the badge touches the left edge";
  // 150 less half of the badge's 60.
  EXPECT_EQ(G::badgeX(500, 1000, 300, 60), 120);
  EXPECT_EQ(G::badgeX(1000, 1000, 300, 60), 240) << "at the end its right edge meets the row's end";
}

}  // namespace
}  // namespace tallowmere::app
