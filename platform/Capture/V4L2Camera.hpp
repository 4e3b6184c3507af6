#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Capture/CameraSource.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/Capture/PixelBuffer.hpp"

namespace tallowmere::platform {

// The video-capture devices under /dev (video4linux).
namespace Cameras {

struct Found {
  CameraDevice device;
  std::string path;  // "/dev/video0"
};

// Every capture device (metadata nodes left out), built-in ones first, otherwise in the order of
// their device numbers. A camera's id is its bus position ("v4l2:" and the bus), which stays the
// same across restarts while it sits in the same port.
std::vector<Found> devices();
std::vector<CameraDevice> list();
// Refused when cameras exist but none may be opened (the person is not in the video group…).
CameraPermission permission();

}  // namespace Cameras

// YUYV (4:2:2, BT.601 limited range) to 32-bit blue, green, red, unused.
PixelBuffer pixelsFromYUYV(const std::uint8_t* data, int width, int height, int bytesPerRow);

// One frame as the driver filled it, as a picture: YUYV (V4L2_PIX_FMT_YUYV) of the mode's size and
// row length, or a Motion-JPEG image (V4L2_PIX_FMT_MJPEG) of whatever size it holds. Nothing for a
// frame shorter than its mode needs or an image that does not decode.
std::optional<PixelBuffer> cameraPicture(std::uint32_t pixelFormat, int width, int height, int bytesPerRow,
                                         std::span<const std::uint8_t> frame);

// One camera through V4L2: the mode chosen for the quality (YUYV or Motion-JPEG), the frame
// interval of the quality's rate where the camera offers it, memory-mapped buffers read on a
// thread of its own. Images carry the driver's CLOCK_MONOTONIC time stamps. Start failures
// carry the system's error number: EACCES (no permission), ENODEV (no camera), EBUSY (another
// program uses it). While running, a camera that goes away sends `lost`; any other error
// `failed` with its error number. A busy camera cannot be taken away while it streams, so
// `inUse` is never sent.
class V4L2CameraSource final : public CameraSource {
 public:
  V4L2CameraSource();
  ~V4L2CameraSource() override;

  [[nodiscard]] std::expected<CameraFormat, SourceFailure> start(const std::optional<std::string>& cameraID,
                                                                 const ScreenQualitySet& quality, ImageHandler onImage,
                                                                 EventHandler onEvent) override;
  void stop() override;

  struct Run;

 private:
  std::shared_ptr<Run> run_;
};

}  // namespace tallowmere::platform
