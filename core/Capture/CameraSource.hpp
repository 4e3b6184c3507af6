#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/ScreenImage.hpp"
#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Capture/SourceFormat.hpp"

namespace tallowmere {

// One camera, recorded as a stream of pictures. Handlers run on the source's own threads.
// A stopped source is not started again.
class CameraSource {
 public:
  using ImageHandler = std::function<void(const ScreenImage&)>;
  using EventHandler = std::function<void(const CameraEvent&)>;

  virtual ~CameraSource() = default;

  // `cameraID` is a `CameraDevice::id`; absent (or no longer connected) means the default camera.
  [[nodiscard]] virtual std::expected<CameraFormat, SourceFailure> start(const std::optional<std::string>& cameraID,
                                                                         const ScreenQualitySet& quality,
                                                                         ImageHandler onImage,
                                                                         EventHandler onEvent) = 0;
  // May be called in any state and more than once.
  virtual void stop() = 0;
};

}  // namespace tallowmere
