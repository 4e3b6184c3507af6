#include "core/App/AppModelState.hpp"

#include "core/Settings/Settings.hpp"

namespace tallowmere {

AppModelState AppModelState::initial(const Settings& settings, MicrophonePermission microphone) {
  AppModelState state;
  state.microphoneOn = settings.microphoneOn();
  state.systemAudioOn = settings.systemAudioOn();
  state.screenOn = settings.screenOn();
  state.cameraOn = settings.cameraOn();
  state.microphonePermission = microphone;
  return state;
}

bool AppModelState::setTermsWindowOpen(bool open) {
  bool changed = assign(termsWindowOpen, open);
  if (!termsWindowOpen) changed = assign(termsAskedByStart, false) || changed;
  return changed;
}

}  // namespace tallowmere
