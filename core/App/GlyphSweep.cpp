/*
 * Turns a time into the glyph's two triangles: `position` folds the time into one loop and eases
 * it, and `faces` places the corners for that position.
 */
#include "core/App/GlyphSweep.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere {

double bezierTiming(double x, double x1, double x2, int mostSteps) {
  auto curveX = [&](double s) { return 3 * (1 - s) * (1 - s) * s * x1 + 3 * (1 - s) * s * s * x2 + s * s * s; };
  auto slopeX = [&](double s) {
    return 3 * (1 - s) * (1 - s) * x1 + 6 * (1 - s) * s * (x2 - x1) + 3 * s * s * (1 - x2);
  };
  double s = x;
  for (int step = 0; step < mostSteps; ++step) {
    double error = curveX(s) - x;
    double slope = slopeX(s);
    if (std::abs(error) <= 1e-7 || slope == 0) break;
    s = std::clamp(s - error / slope, 0.0, 1.0);
  }
  return 3 * (1 - s) * s * s + s * s * s;
}

namespace GlyphSweep {

double ease(double x) { return bezierTiming(x, 0.42, 0.58, 8); }

double position(double seconds) {
  // fmod keeps the sign of the dividend; the second pass brings negative times into 0..loop.
  double p = std::fmod(std::fmod(seconds, loop) + loop, loop) / loop;
  const double rest = keyTimes[1];
  // The way back, 1 - 0.5536, takes the same 0.4464 of the loop, so one divisor serves both; at p
  // 0.25 the quotient is about 0.44.
  const double sweep = keyTimes[2] - rest;
  if (p < rest) return 0;
  if (p < keyTimes[2]) return ease((p - rest) / sweep);
  if (p < keyTimes[3]) return 1;
  return 1 - ease((p - keyTimes[3]) / sweep);
}

// The gap on the base line stays 7.6 wide: 20.4 to 28 at x 0, 72 to 79.6 at x 1.
GlyphFaces faces(double x) {
  return {
      {{{46.2, 9.74 + 2.52 * x}, {7, 89}, {20.4 + 51.6 * x, 89}}},
      {{{53.8, 12.26 - 2.52 * x}, {28 + 51.6 * x, 89}, {93, 89}}},
  };
}

}  // namespace GlyphSweep
}  // namespace tallowmere
