/*
 * Keeps the screen quality and the list of connected cameras in memory, in step with the settings
 * and the capture engine. A choice the person makes is stored first, then told to the observers
 * through changed(), and last to the log and the usage events. The chosen camera has no field
 * here: chosenCamera works it out from the settings and cameras_ at each call.
 */
#include "core/App/SetupCapture.hpp"

#include "core/App/SetupModel.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Environment/UsageWords.hpp"
#include "core/Events/CaptureEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

SetupCapture::SetupCapture(SetupPartHost& setup)
    : setup_(setup), screenQuality_(setup.partEnvironment().settings.recording().screenQuality()) {
  // Without a capture engine the list stays empty, and chosenCamera gives none.
  if (setup_.partEnvironment().recording.capture) cameras_ = setup_.partEnvironment().recording.capture->cameras();
}

void SetupCapture::setScreenQuality(ScreenQuality quality) {
  if (quality == screenQuality_) return;
  screenQuality_ = quality;
  auto& environment = setup_.partEnvironment();
  environment.settings.recording().setScreenQuality(quality);
  setup_.changed();
  environment.log->event(LogCategories::interface, LogEvent::settingsChanged);
  environment.record(events::screenQualityChanged(usage::word(quality)));
}

std::optional<CameraDevice> SetupCapture::chosenCamera() const {
  if (cameras_.empty()) return std::nullopt;
  auto stored = setup_.partEnvironment().settings.recording().cameraDevice();
  for (const auto& camera : cameras_)
    if (stored && camera.id == *stored) return camera;
  return cameras_.front();
}

void SetupCapture::chooseCamera(const std::string& id) {
  // Compared with the camera in force, which may be the fallback, not with the stored id.
  auto chosen = chosenCamera();
  if (chosen && chosen->id == id) return;
  setup_.partEnvironment().settings.recording().setCameraDevice(id);
  // The chosen camera is read from the settings, so only a word to the observers redraws it.
  setup_.changed();
  setup_.settingChanged(usage::ChangedSetting::cameraDevice);
}

void SetupCapture::readCameras() {
  if (!setup_.partEnvironment().recording.capture) return;
  auto now = setup_.partEnvironment().recording.capture->cameras();
  // An unchanged list wakes no observer.
  if (now == cameras_) return;
  cameras_ = std::move(now);
  setup_.changed();
}

}  // namespace tallowmere
