/*
 * Picks a camera's mode and frame interval for a wanted quality, and tells built-in cameras from
 * external ones. Rates are compared as seconds per frame, so a smaller number is a faster camera.
 * Choosing a mode does not promise the exact rate: the interval is a separate question, which may
 * have no answer for the chosen mode.
 */
#include "platform/Capture/CameraFormats.hpp"

#include <cmath>

namespace tallowmere::platform {
namespace {

// Seconds per frame compared with a little room for the drivers' rounded fractions.
constexpr double slack = 1e-6;

bool reaches(const CameraMode& mode, int imagesPerSecond) {
  // A rate of zero or less counts as 1. For 30 images the limit is 0.0333333 plus the slack, so a
  // driver's 0.033334 still passes.
  const double wanted = 1.0 / double(std::max(1, imagesPerSecond));
  for (const auto& interval : mode.intervals)
    if (interval.shortest <= wanted + slack) return true;
  return false;
}

}  // namespace

std::optional<std::size_t> chooseCameraMode(const std::vector<CameraMode>& modes, const ScreenQualitySet& quality) {
  if (modes.empty()) return std::nullopt;
  std::optional<std::size_t> widest;
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const auto& mode = modes[i];
    if (quality.width && mode.width > *quality.width) continue;
    if (!reaches(mode, quality.imagesPerSecond)) continue;
    // With a limit of 1280 and widths 640, 1280 and 1920, the last is skipped and 1280 wins if it
    // is fast enough; a strict comparison keeps the first of equals.
    if (!widest || mode.width > modes[*widest].width) widest = i;
  }
  if (widest) return widest;
  std::size_t narrowest = 0;
  for (std::size_t i = 1; i < modes.size(); ++i)
    if (modes[i].width < modes[narrowest].width) narrowest = i;
  return narrowest;
}

std::optional<double> chooseFrameInterval(const CameraMode& mode, int imagesPerSecond) {
  const double wanted = 1.0 / double(std::max(1, imagesPerSecond));
  // Stricter than `reaches`: a mode offering just 1/60 s is fast enough for 30 images, but 1/30 s
  // lies outside its range, so nothing is returned.
  for (const auto& interval : mode.intervals)
    if (interval.shortest <= wanted + slack && interval.longest + slack >= wanted) return wanted;
  return std::nullopt;
}

CameraKind cameraKind(const std::string& busInfo, const std::string& removable) {
  // Has to come before the general "platform:" test, which would match this bus too.
  if (busInfo.rfind("platform:v4l2loopback", 0) == 0) return CameraKind::external;  // a program's camera
  if (busInfo.rfind("platform:", 0) == 0) return CameraKind::builtIn;               // the board's own sensor
  if (removable == "fixed") return CameraKind::builtIn;
  return CameraKind::external;
}

}  // namespace tallowmere::platform
