/*
 * Turns a session's plain facts into usage events: the source flags become one combined value, a
 * duration becomes a length bucket and whole minutes, and error codes and stop reasons are passed
 * on as they are. Each function returns the event for its caller to record and keeps no state.
 */
#include "core/Capture/RecordingUsageEvents.hpp"

#include "core/Events/CaptureEvents.hpp"
#include "core/Events/ProgramEvents.hpp"

#include <array>

namespace tallowmere {

usage::RecordedSources RecordingUsageEvents::recordedSources(bool microphone, bool systemAudio, bool screen,
                                                             bool camera) {
  using S = usage::RecordedSources;
  // The order matters: the index below counts on groups of three (microphone, system, both), one
  // group for each combination of screen and camera.
  static constexpr std::array<S, 12> sources{
      S::microphone,
      S::system,
      S::both,
      S::microphoneAndScreen,
      S::systemAndScreen,
      S::bothAndScreen,
      S::microphoneAndCamera,
      S::systemAndCamera,
      S::bothAndCamera,
      S::microphoneAndScreenAndCamera,
      S::systemAndScreenAndCamera,
      S::bothAndScreenAndCamera,
  };
  const int base = microphone ? (systemAudio ? 2 : 0) : 1;
  // Screen adds one group and camera two. Microphone, system audio and camera without screen give
  // base 2 and suffix 2, so index 8, bothAndCamera; the highest index is 3 * 3 + 2 = 11.
  const int suffix = (screen ? 1 : 0) + (camera ? 2 : 0);
  return sources[std::size_t(suffix * 3 + base)];
}

TallowmereEvent RecordingUsageEvents::recordingStarted(bool microphone, bool systemAudio, bool screen, bool camera,
                                                       const base::UUID& recordID) {
  return events::recordingStarted(recordedSources(microphone, systemAudio, screen, camera), recordID);
}

TallowmereEvent RecordingUsageEvents::recordingFinished(double seconds, const base::UUID& recordID) {
  return events::recordingFinished(usage::lengthBucket(seconds), usage::wholeMinutes(seconds), recordID);
}

TallowmereEvent RecordingUsageEvents::recordingDiscarded(double seconds) {
  return events::recordingDiscarded(usage::wholeMinutes(seconds));
}

TallowmereEvent RecordingUsageEvents::errorShown(ErrorCode code) { return events::errorShown(code); }

TallowmereEvent RecordingUsageEvents::screenRecordingStopped(ScreenStop reason) {
  return events::screenRecordingStopped(reason);
}

TallowmereEvent RecordingUsageEvents::cameraRecordingStopped(CameraStop reason) {
  return events::cameraRecordingStopped(reason);
}

}  // namespace tallowmere
