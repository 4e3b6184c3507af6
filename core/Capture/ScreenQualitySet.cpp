/*
 * Holds the fixed recording values for each quality and limits the output width to what was
 * captured.
 */
#include "core/Capture/ScreenQualitySet.hpp"

#include <algorithm>

namespace tallowmere {

ScreenQualitySet ScreenQualitySet::of(ScreenQuality quality) {
  switch (quality) {
    case ScreenQuality::smallest:
      return {quality, 1280, false, 15, 300'000, 600'000, 140'000'000, 140'000'000};
    case ScreenQuality::balanced:
      return {quality, 1920, true, 15, 900'000, 1'800'000, 510'000'000, 410'000'000};
    case ScreenQuality::sharpest:
      return {quality, std::nullopt, true, 30, 2'000'000, 4'000'000, 760'000'000, 910'000'000};
  }
  return of(ScreenQuality::smallest);
}

int ScreenQualitySet::outputWidth(int captureWidth) const {
  // Without a preset width the capture width is kept as it is; otherwise a narrower capture is not
  // enlarged: 1280 under a 1920 preset stays 1280.
  if (!width) return captureWidth;
  return std::min(*width, std::max(captureWidth, 2));
}

}  // namespace tallowmere
