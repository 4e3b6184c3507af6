#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/ScreenQuality.hpp"

namespace tallowmere {

class SetupPartHost;

// What a recording captures besides the sound, as the person chose it: the screen's quality and
// the camera. One part of the setup model (`SetupModel::capture`), made with it and living as
// long; main thread only. Every change is written through to the settings at once and announced
// through the setup model's notifier.
class SetupCapture {
 public:
  // Reads the quality from the settings and the cameras from the capture engine.
  explicit SetupCapture(SetupPartHost& setup);
  SetupCapture(const SetupCapture&) = delete;
  SetupCapture& operator=(const SetupCapture&) = delete;

  ScreenQuality screenQuality() const { return screenQuality_; }
  void setScreenQuality(ScreenQuality quality);
  const std::vector<CameraDevice>& cameras() const { return cameras_; }
  // The stored camera while it is connected, else the first one; none without a camera.
  std::optional<CameraDevice> chosenCamera() const;
  void chooseCamera(const std::string& id);
  // Reads the connected cameras again (the camera menu opens).
  void readCameras();

 private:
  SetupPartHost& setup_;
  ScreenQuality screenQuality_;
  std::vector<CameraDevice> cameras_;
};

}  // namespace tallowmere
