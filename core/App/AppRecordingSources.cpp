// The panel's side of the model: what opening and closing it reads again, the four source
// switches, and the predicates that enable the start button and show its warnings.
#include "core/App/AppRecording.hpp"

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/SetupCapture.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

// The permissions and the login item are read at each opening because they can change outside the
// program while the panel is closed.
void AppRecording::panelWillOpen() {
  ++state_.panelOpenings;
  model_.account().resumeSync();
  // The count above is raised directly, not through set, so it has to be announced here.
  changed();
  set(state_.panelIsOpen, true);
  model_.lifecycle().readLoginItem();
  set(state_.microphonePermission, environment_.recording.capture->microphonePermission());
  set(state_.screenPermission, environment_.recording.capture->screenPermission());
  readCameras();
  model_.setup().folders().refreshFolders();
  // While a recording runs or is paused the flag keeps its last value, since no new folder is
  // about to be chosen.
  if (!state_.recording.isRecordingOrPaused())
    set(state_.recordingsFolderIsUnreachable,
        host_.recordingStore()->folderForNewRecording().chosenFolderIsUnreachable);
  model_.transcriptions().kick();
  if (model_.copier()) model_.copier()->retryWaiting();
}

void AppRecording::panelDidClose() {
  set(state_.panelIsOpen, false);
  // A fallback counts as read once the panel closes after it; without a fallback the flag stays as
  // it is.
  if (state_.microphoneFellBackAt && !state_.fallbackBandRead) set(state_.fallbackBandRead, true);
  if (state_.returnedToEarphones) set(state_.returnedToEarphones, false);
}

void AppRecording::readScreenPermission() {
  set(state_.screenPermission, environment_.recording.capture->screenPermission());
}

void AppRecording::readCameras() {
  set(state_.cameraPermission, environment_.recording.capture->cameraPermission());
  model_.setup().capture().readCameras();
}

// The setters come here only past their early return, so setting a switch to the value it already
// has logs and records nothing.
void AppRecording::switched(usage::ChangedSetting setting) {
  environment_.log->event(LogCategories::interface, LogEvent::settingsChanged);
  record(events::settingChanged(setting));
}

void AppRecording::setMicrophone(bool on) {
  if (state_.microphoneOn == on) return;
  set(state_.microphoneOn, on);
  environment_.settings.recording().setMicrophoneOn(on);
  // A session still starting is told too, or a switch flipped in that window would miss it. With
  // no session, only the state and the stored setting change.
  if (auto& session = runningOrStarting()) session->setSource(AppModelState::Source::microphone, on);
  switched(usage::ChangedSetting::microphoneSwitch);
}

void AppRecording::setSystemAudio(bool on) {
  if (state_.systemAudioOn == on) return;
  set(state_.systemAudioOn, on);
  environment_.settings.recording().setSystemAudioOn(on);
  if (auto& session = runningOrStarting()) session->setSource(AppModelState::Source::system, on);
  switched(usage::ChangedSetting::systemAudioSwitch);
}

void AppRecording::setScreen(bool on) {
  if (state_.screenOn == on) return;
  // The permission is requested only while askedForScreen is unset. A later switch-on without
  // permission asks nothing, yet the switch still goes on and screenNeedsPermission shows the
  // warning.
  if (on) {
    readScreenPermission();
    if (state_.screenPermission == ScreenPermission::notGranted && !state_.askedForScreen) {
      state_.askedForScreen = true;
      environment_.recording.capture->requestScreenPermission();
      readScreenPermission();
    }
  }
  set(state_.screenOn, on);
  environment_.settings.recording().setScreenOn(on);
  if (auto& session = runningOrStarting()) session->setScreen(on);
  switched(usage::ChangedSetting::screenSwitch);
  // Runs a beat now, so the panel does not wait for the next one to show the switch's effect.
  refresh(true);
}

void AppRecording::setCamera(bool on) {
  if (state_.cameraOn == on) return;
  if (on) {
    set(state_.cameraPermission, environment_.recording.capture->cameraPermission());
    // Only an unasked permission raises the question; after a refusal the switch goes on and
    // cameraNeedsPermission warns.
    if (state_.cameraPermission == CameraPermission::notAsked) {
      // The question blocks until the person answers; the switch does not wait for it.
      std::weak_ptr<AppModel> weak = model_.weak_from_this();
      // The task captures the engine and the queue instead of this, and the model weakly, because
      // the answer may come after the model is gone. The queue is a raw pointer and must outlive
      // the task.
      auto engine = environment_.recording.capture;
      auto* main = &mainQueue_;
      host_.asking().async([weak, engine, main] {
        engine->requestCameraPermission();
        // The answer arrives on the asking queue, but the state belongs to the main thread, so it
        // is read again there.
        main->post([weak] {
          if (auto model = weak.lock()) model->recording().readCameras();
        });
      });
    }
  }
  set(state_.cameraOn, on);
  environment_.settings.recording().setCameraOn(on);
  if (auto& session = runningOrStarting()) session->setCamera(on);
  switched(usage::ChangedSetting::cameraSwitch);
  refresh(true);
}

void AppRecording::tryEarphonesAgain() {
  // A session still starting does not count here, unlike in the switches.
  if (!session_ || !state_.microphoneFellBackAt) return;
  set(state_.retryAwaitingDevice, true);
  session_->tryDefaultMicrophoneAgain();
  refresh(true);
}

bool AppRecording::bothSourcesAreOff() const { return !state_.microphoneOn && !state_.systemAudioOn; }

bool AppRecording::microphoneIsRefused() const {
  return state_.microphoneOn && state_.microphonePermission == MicrophonePermission::refused;
}

// Screen and camera do not count as sources: with both audio switches off, start stays disabled.
// With the microphone refused but switched off and system audio on, it is enabled. Closing the
// terms window without accepting enables start again.
bool AppRecording::canStartRecording() const {
  return !state_.recording.isRecordingOrPaused() && !state_.startInProgress && !bothSourcesAreOff() &&
         !microphoneIsRefused() && !(state_.termsAskedByStart && state_.termsWindowOpen) &&
         !model_.updates().requiredUpdateBlocks();
}

bool AppRecording::startWaitsForTerms() const {
  return state_.termsAskedByStart && !model_.consent().termsAccepted() && !state_.recording.isRecordingOrPaused();
}

// Without a running recording's screen state the warning depends on switch and permission alone;
// once that screen video has stopped, it is hidden.
bool AppRecording::screenNeedsPermission() const {
  return state_.screenOn && state_.screenPermission == ScreenPermission::notGranted && (!screen_ || !screen_->stopped);
}

// A permission not yet asked for warns too, not just a refused one.
bool AppRecording::cameraNeedsPermission() const {
  return state_.cameraOn && state_.cameraPermission != CameraPermission::allowed && (!camera_ || !camera_->stopped);
}

bool AppRecording::cameraInUse() const {
  if (!state_.cameraOn) return false;
  // The running recording's own camera state wins; the chosen camera is consulted only without it,
  // and one that is not a continuity camera gives false even when in use.
  if (camera_) return camera_->inUse;
  auto chosen = model_.setup().capture().chosenCamera();
  return chosen && chosen->kind == CameraKind::continuity && chosen->isInUse;
}

}  // namespace tallowmere
