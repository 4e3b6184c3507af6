#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/Capture/CaptureEngine.hpp"
#include "platform/Capture/PortalScreenSource.hpp"
#include "platform/Capture/RingAccess.hpp"

namespace tallowmere::platform {

// The capture engine of a Linux desktop: sound-server sources for the microphone, the built-in
// microphone and the computer's own audio; X11 for the screen and screenshots (the desktop
// portal and PipeWire for the screen where there is no X11 display); V4L2 cameras. Linux asks no
// permission for the microphone or the X11 screen, so both read as allowed; without X11 the
// screen is allowed once the person has chosen a monitor in the portal's dialog (asked for by
// `requestScreenPermission`, remembered for this run); the camera is refused when video devices
// exist but none may be opened. Every call reads the
// system afresh; each `make…` gives a new, unstarted source.
class LinuxCaptureEngine final : public CaptureEngine {
 public:
  // `screenDisplay` names the monitor to record and photograph when a request names none.
  explicit LinuxCaptureEngine(RingAccess ring = RingAccess::chunkRing(),
                              std::function<std::optional<std::uint32_t>()> screenDisplay = nullptr);

  MicrophonePermission microphonePermission() const override { return MicrophonePermission::allowed; }
  bool requestMicrophonePermission() override { return true; }
  std::shared_ptr<AudioSource> makeSource(RecordingSource source) override;
  std::shared_ptr<AudioSource> makeSource(RecordingSource source, std::optional<InputDevice> device) override;
  // The machine's own microphone exists and the lid is not closed over it.
  bool hasBuiltInInput() const override;

  ScreenPermission screenPermission() const override;
  void requestScreenPermission() override;
  std::shared_ptr<ScreenSource> makeScreenSource() override;
  [[nodiscard]] std::expected<base::Bytes, ScreenshotFailure> takeScreenshot(const ScreenshotRequest& request) override;

  CameraPermission cameraPermission() const override;
  bool requestCameraPermission() override;
  std::vector<CameraDevice> cameras() const override;
  std::shared_ptr<CameraSource> makeCameraSource() override;

  // The kind of the default output (earphones or speakers…); not part of the engine's seam.
  AudioDeviceKind outputDeviceKind() const;

 private:
  std::optional<std::uint32_t> wantedDisplay() const;

  RingAccess ring_;
  std::shared_ptr<ScreenShareToken> shareToken_ = std::make_shared<ScreenShareToken>();
  std::shared_ptr<std::atomic<bool>> askingPortal_ = std::make_shared<std::atomic<bool>>(false);
  std::function<std::optional<std::uint32_t>()> screenDisplay_;
};

}  // namespace tallowmere::platform
