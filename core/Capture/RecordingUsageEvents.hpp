#pragma once

#include <string_view>

#include "base/UUID.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

// The usage events a recording session records, with the rules that turn its facts into their
// values. The session hands them to its `record` dependency; consent is checked there.
struct RecordingUsageEvents {
  // Which sources a recording started with: "microphone", "system" or "both" (the microphone
  // off counts as "system" whatever the system audio is), then "_screen", "_camera".
  static usage::RecordedSources recordedSources(bool microphone, bool systemAudio, bool screen, bool camera);

  // Why the screen or camera video stopped.
  using ScreenStop = usage::ScreenStopReason;
  using CameraStop = usage::CameraStopReason;

  static TallowmereEvent recordingStarted(bool microphone, bool systemAudio, bool screen, bool camera,
                                          const base::UUID& recordID);
  static TallowmereEvent recordingFinished(double seconds, const base::UUID& recordID);
  static TallowmereEvent recordingDiscarded(double seconds);
  static TallowmereEvent errorShown(ErrorCode code);
  static TallowmereEvent screenRecordingStopped(ScreenStop reason);
  static TallowmereEvent cameraRecordingStopped(CameraStop reason);
};

}  // namespace tallowmere
