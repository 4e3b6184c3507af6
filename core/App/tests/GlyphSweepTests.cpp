#include <gtest/gtest.h>

#include <cmath>

#include "core/App/GlyphSweep.hpp"

namespace {

using namespace tallowmere;

// An independent way to read the timing curve: bisect its x for the parameter, then take y.
double bisectedTiming(double x, double x1, double x2) {
  auto curveX = [&](double s) { return 3 * (1 - s) * (1 - s) * s * x1 + 3 * (1 - s) * s * s * x2 + s * s * s; };
  double lo = 0, hi = 1;
  for (int i = 0; i < 80; ++i) {
    double mid = (lo + hi) / 2;
    (curveX(mid) < x ? lo : hi) = mid;
  }
  double s = (lo + hi) / 2;
  return 3 * (1 - s) * s * s + s * s * s;
}

TEST(GlyphSweep, EaseFixesEndsAndMiddle) {
  EXPECT_DOUBLE_EQ(GlyphSweep::ease(0), 0);
  EXPECT_DOUBLE_EQ(GlyphSweep::ease(1), 1);
  EXPECT_NEAR(GlyphSweep::ease(0.5), 0.5, 1e-9);
}

TEST(GlyphSweep, EaseMatchesTheCurveEverywhere) {
  for (double x : {0.01, 0.1, 0.25, 0.33, 0.6, 0.75, 0.9, 0.99}) {
    EXPECT_NEAR(GlyphSweep::ease(x), bisectedTiming(x, 0.42, 0.58), 1e-6) << x;
    EXPECT_NEAR(GlyphSweep::ease(x) + GlyphSweep::ease(1 - x), 1, 1e-6) << "symmetry " << x;
  }
  EXPECT_LT(GlyphSweep::ease(0.25), 0.25);  // eases in
  EXPECT_GT(GlyphSweep::ease(0.75), 0.75);  // eases out
}

TEST(GlyphSweep, SlowCurveStillLandsNearTheAnswer) {
  // A curve that is steep in the middle needs more Newton steps; with enough it converges.
  for (double x : {0.2, 0.45, 0.55, 0.8})
    EXPECT_NEAR(bezierTiming(x, 0.75, 0.25, 12), bisectedTiming(x, 0.75, 0.25), 1e-3) << x;
}

struct PositionCase {
  double seconds;
  double position;
};

TEST(GlyphSweep, PositionOverTheLoop) {
  const PositionCase cases[] = {
      {0, 0}, {0.12, 0}, {1.12, 1}, {1.2, 1}, {2.24, 0}, {-2.24, 0}, {4.48, 0}, {1.12 + 2.24 * 3, 1}, {-1.12, 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(GlyphSweep::position(c.seconds), c.position, 1e-12) << c.seconds;
}

TEST(GlyphSweep, RestsThenSweepsThenComesBack) {
  const double restEnd = 0.0536 * GlyphSweep::loop;  // 0.120064 s
  EXPECT_EQ(GlyphSweep::position(restEnd - 1e-6), 0);
  EXPECT_GT(GlyphSweep::position(restEnd + 0.01), 0);
  // Midway through the forward sweep the eased curve is at one half.
  EXPECT_NEAR(GlyphSweep::position((0.0536 + 0.4464 / 2) * GlyphSweep::loop), 0.5, 1e-6);
  // The way back mirrors the way there.
  for (double f : {0.1, 0.3, 0.7}) {
    double there = GlyphSweep::position((0.0536 + 0.4464 * f) * GlyphSweep::loop);
    double back = GlyphSweep::position((0.5536 + 0.4464 * f) * GlyphSweep::loop);
    EXPECT_NEAR(there + back, 1, 1e-9) << f;
  }
  // Negative times repeat the loop.
  for (double t : {0.3, 0.9, 1.7, 2.0})
    EXPECT_NEAR(GlyphSweep::position(t - GlyphSweep::loop), GlyphSweep::position(t), 1e-9) << t;
}

TEST(GlyphSweep, FacesAtBothEnds) {
  const auto start = GlyphSweep::faces(0);
  EXPECT_EQ(start.first[2], (GlyphPoint{20.4, 89}));
  EXPECT_EQ(start.second[1], (GlyphPoint{28, 89}));
  EXPECT_DOUBLE_EQ(start.first[0].y, 9.74);
  const auto end = GlyphSweep::faces(1);
  EXPECT_DOUBLE_EQ(end.first[2].x, 72);
  EXPECT_DOUBLE_EQ(end.second[1].x, 79.6);
  // The apex heights change places.
  EXPECT_DOUBLE_EQ(end.first[0].y, start.second[0].y);
  EXPECT_DOUBLE_EQ(end.second[0].y, start.first[0].y);
  // The outer corners never move.
  EXPECT_EQ(end.first[1], start.first[1]);
  EXPECT_EQ(end.second[2], start.second[2]);
}

}  // namespace
