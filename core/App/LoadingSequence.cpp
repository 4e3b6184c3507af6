/*
 * Computes both triangles of the loading mark for a moment in time, keeping no state. `faces`
 * folds the time into one loop, finds the step it falls in and eases between that step's two
 * keyframes. Even keyframes are the rest pose and odd ones come from the tables, so the last
 * keyframe equals the first and the loop closes without a jump.
 */
#include "core/App/LoadingSequence.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::LoadingSequence {

namespace {

constexpr GlyphTriangle restSmall{{{50, 11}, {7, 89}, {36, 89}}};
constexpr GlyphTriangle restLarge{{{50, 11}, {36, 89}, {93, 89}}};

// The odd keyframes 1, 3, ... 19; every even one is the rest pose.
constexpr std::array<GlyphTriangle, 10> posesSmall{{
    {{{17, 60}, {3, 89}, {31, 89}}},
    {{{36, 20}, {2, 88}, {52, 88}}},
    {{{50, 92}, {12, 61}, {88, 61}}},
    {{{50, 6}, {16, 50}, {50, 94}}},
    {{{50, 11}, {64.33, 89}, {93, 89}}},
    {{{27, 47}, {7, 89}, {47, 89}}},
    {{{50, 11}, {7, 89}, {75.8, 89}}},
    {{{50, 2}, {24, 89}, {42, 89}}},
    {{{36, 11}, {7, 89}, {22, 89}}},
    {{{36, 66}, {7, 89}, {36, 89}}},
}};
constexpr std::array<GlyphTriangle, 10> posesLarge{{
    {{{64, 20}, {35, 89}, {93, 89}}},
    {{{36, 20}, {52, 88}, {98, 88}}},
    {{{50, 8}, {12, 57}, {88, 57}}},
    {{{50, 6}, {50, 94}, {84, 50}}},
    {{{50, 11}, {7, 89}, {64.33, 89}}},
    {{{73, 47}, {53, 89}, {93, 89}}},
    {{{50, 11}, {75.8, 89}, {93, 89}}},
    {{{50, 2}, {42, 89}, {76, 89}}},
    {{{64, 11}, {50, 89}, {93, 89}}},
    {{{36, 66}, {36, 89}, {93, 89}}},
}};

// Corner i of `a` moves to corner i of `b`, so the order of corners within a pose decides how the
// triangle turns.
GlyphTriangle between(const GlyphTriangle& a, const GlyphTriangle& b, double f) {
  GlyphTriangle result;
  for (std::size_t i = 0; i < result.size(); ++i)
    result[i] = {a[i].x + (b[i].x - a[i].x) * f, a[i].y + (b[i].y - a[i].y) * f};
  return result;
}

}  // namespace

// Index 7 is odd and reads element 3, the fourth pose.
GlyphTriangle smallFace(int index) { return index % 2 == 0 ? restSmall : posesSmall[std::size_t(index / 2)]; }
GlyphTriangle largeFace(int index) { return index % 2 == 0 ? restLarge : posesLarge[std::size_t(index / 2)]; }

double ease(double x) { return bezierTiming(x, 0.75, 0.25, 12); }

LoadingFaces faces(double seconds) {
  // `fmod` keeps the sign of its input, so the loop is added and folded again: -0.4 becomes 15.6.
  const double b = std::fmod(std::fmod(seconds, loop) + loop, loop);
  // The cap keeps i + 1 at 20 or below; keyframe 21 would read past the ten poses. For 15.6, i is
  // 19 and the eased fraction 0.5.
  const int i = std::min(19, int(b / transition));
  const double f = ease((b - transition * i) / transition);
  return {between(smallFace(i), smallFace(i + 1), f), between(largeFace(i), largeFace(i + 1), f)};
}

}  // namespace tallowmere::LoadingSequence
