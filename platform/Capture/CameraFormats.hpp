#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere::platform {

// A frame interval a camera offers for one size: either one interval or a range of them, in
// seconds per frame.
struct FrameIntervals {
  double shortest = 0;  // seconds per frame at the highest rate
  double longest = 0;   // seconds per frame at the lowest rate
  bool operator==(const FrameIntervals&) const = default;
};

// One picture size in one pixel format, with the intervals the camera offers for it.
struct CameraMode {
  std::uint32_t pixelFormat = 0;  // the driver's four-character code
  int width = 0;
  int height = 0;
  std::vector<FrameIntervals> intervals;
  bool operator==(const CameraMode&) const = default;
};

// The mode to record for a quality: the widest one no wider than the quality's width (any
// width when it has none) that reaches its rate; without such a mode the narrowest of all.
// Equally wide modes: the first in the driver's order. Nothing when there is no mode.
std::optional<std::size_t> chooseCameraMode(const std::vector<CameraMode>& modes, const ScreenQualitySet& quality);

// The interval to ask for: 1 / `imagesPerSecond` when a range of the mode admits it;
// nothing otherwise (the driver keeps its own).
std::optional<double> chooseFrameInterval(const CameraMode& mode, int imagesPerSecond);

// What kind of camera a device is, from its bus ("usb-0000:00:14.0-5", "platform:…") and its
// USB port's "removable" attribute ("fixed" for a camera wired inside the machine). Linux knows
// no phone cameras: continuity is never the answer.
CameraKind cameraKind(const std::string& busInfo, const std::string& removable);

}  // namespace tallowmere::platform
