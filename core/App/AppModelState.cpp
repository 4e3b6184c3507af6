/*
 * Seeds a new model's state from the settings and keeps its two terms flags consistent.
 */
#include "core/App/AppModelState.hpp"

#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

AppModelState AppModelState::initial(const Settings& settings, MicrophonePermission microphone) {
  AppModelState state;
  state.microphoneOn = settings.recording().microphoneOn();
  state.systemAudioOn = settings.recording().systemAudioOn();
  state.screenOn = settings.recording().screenOn();
  state.cameraOn = settings.recording().cameraOn();
  state.microphonePermission = microphone;
  return state;
}

bool AppModelState::setTermsWindowOpen(bool open) {
  bool changed = assign(termsWindowOpen, open);
  // `assign` stands left of `||` so that it runs even when `changed` is already true; swapped,
  // closing an open window would leave the flag set.
  if (!termsWindowOpen) changed = assign(termsAskedByStart, false) || changed;
  return changed;
}

}  // namespace tallowmere
