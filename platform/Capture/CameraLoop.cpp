/*
 * Pulls frames from a streaming device on the calling thread until it is told to stop or the
 * device fails. Each round waits, takes a buffer, decodes it, gives it back and only then delivers
 * the picture. The picture must therefore own its pixels, as the frame's bytes belong to the
 * driver again by then.
 */
#include "platform/Capture/CameraLoop.hpp"

#include <cerrno>
#include <memory>

namespace tallowmere::platform {

void runCameraLoop(FrameSource& source, const std::atomic<bool>& stopping,
                   const std::function<std::optional<PixelBuffer>(std::span<const std::uint8_t>)>& decode,
                   const std::function<double()>& now, const CameraSource::ImageHandler& onImage,
                   const CameraSource::EventHandler& onEvent) {
  auto tell = [&](const CameraEvent& event) {
    if (onEvent) onEvent(event);
  };
  while (!stopping) {
    const auto waited = source.wait(200);  // short, so that a stop is noticed soon
    if (waited == FrameSource::Wait::timeout) continue;
    if (waited == FrameSource::Wait::gone) return tell(CameraEvent{CameraEvent::Lost{}});
    auto frame = source.take();
    if (!frame) {
      // No buffer was taken, so there is none to give back.
      if (frame.error() == EAGAIN || frame.error() == EINTR) continue;
      if (frame.error() == ENODEV) return tell(CameraEvent{CameraEvent::Lost{}});
      return tell(CameraEvent{CameraEvent::Failed{frame.error()}});
    }
    // Fixed before decoding, so the time spent on that does not shift the picture.
    const double at = frame->monotonic.value_or(now());
    std::optional<PixelBuffer> picture;
    if (!frame->damaged) picture = decode(frame->bytes);
    // Damaged and undecodable frames go back as well, or the driver would run short of buffers. An
    // error here ends the loop and drops the picture just decoded.
    if (const int error = source.giveBack(*frame); error != 0)
      return tell(error == ENODEV ? CameraEvent{CameraEvent::Lost{}} : CameraEvent{CameraEvent::Failed{error}});
    if (picture && onImage) onImage(ScreenImage{std::make_shared<const PixelBuffer>(std::move(*picture)), at});
  }
}

}  // namespace tallowmere::platform
