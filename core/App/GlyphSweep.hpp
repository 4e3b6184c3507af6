#pragma once

#include <array>

namespace tallowmere {

// A point of the glyph in its design units (the base line lies at y 89).
struct GlyphPoint {
  double x = 0;
  double y = 0;
  bool operator==(const GlyphPoint&) const = default;
};

using GlyphTriangle = std::array<GlyphPoint, 3>;

struct GlyphFaces {
  GlyphTriangle first;
  GlyphTriangle second;
  bool operator==(const GlyphFaces&) const = default;
};

// The status item's animation of the glyph (two triangles on one base line): the shared edge
// sweeps from left to right and back, resting briefly at each end. Pure functions of time; the
// drawing, the timer and the reduced-motion choice belong to the interface.
namespace GlyphSweep {

inline constexpr double loop = 2.24;  // seconds, there and back
inline constexpr std::array<double, 5> keyTimes{0, 0.0536, 0.5, 0.5536, 1};
inline constexpr double reducedPosition = 1;

// The sweep position, 0 to 1, at a time in seconds (any time, negative ones too).
double position(double seconds);

// The two triangles at a sweep position from 0 to 1.
GlyphFaces faces(double position);

// The ease-in-out timing curve of the sweep, from 0..1 to 0..1.
double ease(double x);

}  // namespace GlyphSweep

// A cubic Bézier timing curve from (0, 0) to (1, 1) through the control points (x1, 0) and
// (x2, 1), solved for x by a bounded number of Newton steps.
double bezierTiming(double x, double x1, double x2, int mostSteps);

}  // namespace tallowmere
