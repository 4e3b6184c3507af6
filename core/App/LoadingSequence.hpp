#pragma once

#include <array>

#include "core/App/GlyphSweep.hpp"

namespace tallowmere {

struct LoadingFaces {
  GlyphTriangle small;
  GlyphTriangle large;
  bool operator==(const LoadingFaces&) const = default;
};

// The windows' loading mark: the glyph morphs through twenty poses, returning to rest between
// two poses, 0.8 s a step and 16 s a loop. Pure functions of time; drawing belongs to the
// interface.
namespace LoadingSequence {

inline constexpr double transition = 0.8;
inline constexpr double loop = 16;
inline constexpr int keyframes = 21;

// Keyframe `index` (0 to 20) of each triangle.
GlyphTriangle smallFace(int index);
GlyphTriangle largeFace(int index);

// The two triangles at a time in seconds (any time, negative ones too).
LoadingFaces faces(double seconds);

// The timing curve between two keyframes, from 0..1 to 0..1.
double ease(double x);

}  // namespace LoadingSequence

}  // namespace tallowmere
