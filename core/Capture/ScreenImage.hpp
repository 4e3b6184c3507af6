#pragma once

#include <memory>

#include "core/Capture/PixelBuffer.hpp"

namespace tallowmere {

// One screen or camera picture with the host-clock time it was taken
// (`SessionClock::hostSeconds`).
struct ScreenImage {
  std::shared_ptr<const PixelBuffer> pixelBuffer;
  double hostSeconds = 0;
  bool operator==(const ScreenImage&) const = default;  // the same picture, not an equal one
};

}  // namespace tallowmere
