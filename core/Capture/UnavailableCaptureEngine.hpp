#pragma once

#include "core/Capture/CaptureEngine.hpp"

namespace tallowmere {

// The engine of a machine without capture: nothing is permitted, every audio source fails
// to start with status -1, and there is no screen or camera source.
class UnavailableCaptureEngine final : public CaptureEngine {
 public:
  using CaptureEngine::makeSource;

  MicrophonePermission microphonePermission() const override { return MicrophonePermission::refused; }
  bool requestMicrophonePermission() override { return false; }
  std::shared_ptr<AudioSource> makeSource(RecordingSource source) override;
  bool hasBuiltInInput() const override { return false; }

  ScreenPermission screenPermission() const override { return ScreenPermission::notGranted; }
  void requestScreenPermission() override {}
  std::shared_ptr<ScreenSource> makeScreenSource() override { return nullptr; }

  CameraPermission cameraPermission() const override { return CameraPermission::refused; }
  bool requestCameraPermission() override { return false; }
  std::vector<CameraDevice> cameras() const override { return {}; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return nullptr; }
};

}  // namespace tallowmere
