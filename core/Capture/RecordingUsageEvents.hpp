#pragma once

#include <cstdint>
#include <string_view>

#include "base/UUID.hpp"
#include "core/Events/UsageEvent.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

// The usage events a recording session records, with the rules that turn its facts into their
// values. The session hands them to its `record` dependency; consent is checked there.
struct RecordingUsageEvents {
  // Which sources a recording started with: "microphone", "system" or "both" (the microphone
  // off counts as "system" whatever the system audio is), then "_and_screen", "_and_camera".
  static std::string_view recordedSources(bool microphone, bool systemAudio, bool screen, bool camera);
  // The bucket of a length: with m minutes, the first of m < 1, 5, 15, 30, 60, 120.
  static std::string_view lengthBucket(double seconds);
  // Whole minutes, rounded up; 0 for a length of 0 or less.
  static std::int64_t minutes(double seconds);

  // Why the screen or camera video stopped.
  enum class ScreenStop { switchedOff, diskFull, permissionRevoked, failed };
  enum class CameraStop { switchedOff, diskFull, permissionRevoked, cameraLost, finished };

  static UsageEvent recordingStarted(bool microphone, bool systemAudio, bool screen, bool camera,
                                     const base::UUID& recordID);
  static UsageEvent recordingFinished(double seconds, const base::UUID& recordID);
  static UsageEvent recordingDiscarded(double seconds);
  static UsageEvent errorShown(ErrorCode code);
  static UsageEvent screenRecordingStopped(ScreenStop reason);
  static UsageEvent cameraRecordingStopped(CameraStop reason);
};

}  // namespace tallowmere
