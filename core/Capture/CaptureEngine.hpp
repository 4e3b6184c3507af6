#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Capture/AudioSource.hpp"
#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/CameraSource.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/Capture/ScreenSource.hpp"
#include "core/Capture/Screenshot.hpp"
#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere {

// The way to the machine's microphones, its own audio output, displays and cameras, and to
// the person's permissions for them. Operations that "complete later" block the calling
// thread: call them from a background queue, never from the main thread. Every operation may
// be called from any thread.
class CaptureEngine {
 public:
  virtual ~CaptureEngine() = default;

  virtual MicrophonePermission microphonePermission() const = 0;
  // Asks the person; true when allowed.
  virtual bool requestMicrophonePermission() = 0;

  // A new, unstarted source for the lane.
  virtual std::shared_ptr<AudioSource> makeSource(RecordingSource source) = 0;
  // The same with a choice of input; `builtIn` asks for the computer's own microphone. An
  // engine that offers no choice gives the source it gives without one.
  virtual std::shared_ptr<AudioSource> makeSource(RecordingSource source, std::optional<InputDevice> device) {
    (void)device;
    return makeSource(source);
  }
  // The computer's own microphone is present and usable.
  virtual bool hasBuiltInInput() const = 0;

  virtual ScreenPermission screenPermission() const = 0;
  // Asks the system to prompt for screen recording; returns at once.
  virtual void requestScreenPermission() = 0;
  // Null when screen capture is not available.
  virtual std::shared_ptr<ScreenSource> makeScreenSource() = 0;
  // PNG bytes of one display.
  [[nodiscard]] virtual std::expected<base::Bytes, ScreenshotFailure> takeScreenshot(const ScreenshotRequest& request) {
    (void)request;
    return std::unexpected(ScreenshotFailure::unavailable);
  }

  virtual CameraPermission cameraPermission() const = 0;
  virtual bool requestCameraPermission() = 0;
  virtual std::vector<CameraDevice> cameras() const = 0;
  // Null when there is no camera support.
  virtual std::shared_ptr<CameraSource> makeCameraSource() = 0;
};

}  // namespace tallowmere
