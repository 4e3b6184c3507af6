#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>

#include "core/Capture/CameraSource.hpp"

namespace tallowmere::platform {

// What the camera's capture loop needs of a streaming device: V4L2 in the program, a script in
// tests.
class FrameSource {
 public:
  struct Frame {
    std::size_t index = 0;  // the driver's buffer, to be given back
    std::span<const std::uint8_t> bytes;
    bool damaged = false;             // the driver flagged the buffer as broken
    std::optional<double> monotonic;  // the driver's CLOCK_MONOTONIC stamp, when it gives one
  };
  enum class Wait { ready, timeout, gone };

  virtual ~FrameSource() = default;
  virtual Wait wait(int milliseconds) = 0;
  // A filled buffer, or the error number (EAGAIN: none ready after all).
  [[nodiscard]] virtual std::expected<Frame, int> take() = 0;
  // Hands the buffer back to the driver: 0, or the error number.
  virtual int giveBack(const Frame& frame) = 0;
};

// Reads frames until `stopping` is set or the device breaks: each undamaged frame that `decode`
// turns into a picture goes to `onImage` (timed by the driver's monotonic stamp, else by `now`);
// a device that went away (ENODEV, hang-up) sends `lost`, any other error `failed` with its
// number, and ends the loop.
void runCameraLoop(FrameSource& source, const std::atomic<bool>& stopping,
                   const std::function<std::optional<PixelBuffer>(std::span<const std::uint8_t>)>& decode,
                   const std::function<double()>& now, const CameraSource::ImageHandler& onImage,
                   const CameraSource::EventHandler& onEvent);

}  // namespace tallowmere::platform
