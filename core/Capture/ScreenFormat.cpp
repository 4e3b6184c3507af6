/*
 * Works out the frame size for a display scaled to a given output width.
 */
#include "core/Capture/ScreenFormat.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tallowmere {

ScreenFormat ScreenFormat::scaled(int displayWidth, int displayHeight, int outputWidth) {
  const double divisor = displayWidth < 1 ? 1.0 : double(displayWidth);
  // Rounding half the height and doubling it keeps the result even: 1366 x 768 at width 1280 gives
  // 359.8, so 360 and a height of 720.
  const double half = std::round(double(displayHeight) * double(outputWidth) / divisor / 2.0);
  const double height = std::max(2.0, 2.0 * half);
  if (!(height <= double(std::numeric_limits<int>::max()))) {
    std::fprintf(stderr, "ScreenFormat::scaled: height out of range\n");
    std::abort();
  }
  return {displayWidth, displayHeight, outputWidth, int(height)};
}

}  // namespace tallowmere
