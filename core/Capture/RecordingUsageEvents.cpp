#include "core/Capture/RecordingUsageEvents.hpp"

#include <array>
#include <cmath>
#include <string>

namespace tallowmere {

std::string_view RecordingUsageEvents::recordedSources(bool microphone, bool systemAudio, bool screen, bool camera) {
  static constexpr std::array<std::string_view, 12> names{
      "microphone",
      "system",
      "both",
      "microphone_and_screen",
      "system_and_screen",
      "both_and_screen",
      "microphone_and_camera",
      "system_and_camera",
      "both_and_camera",
      "microphone_and_screen_and_camera",
      "system_and_screen_and_camera",
      "both_and_screen_and_camera",
  };
  const int base = microphone ? (systemAudio ? 2 : 0) : 1;
  const int suffix = (screen ? 1 : 0) + (camera ? 2 : 0);
  return names[std::size_t(suffix * 3 + base)];
}

std::string_view RecordingUsageEvents::lengthBucket(double seconds) {
  const double m = seconds / 60;
  if (m < 1) return "under_one_minute";
  if (m < 5) return "one_to_five";
  if (m < 15) return "five_to_fifteen";
  if (m < 30) return "fifteen_to_thirty";
  if (m < 60) return "thirty_to_sixty";
  if (m < 120) return "sixty_to_one_twenty";
  return "over_one_twenty";
}

std::int64_t RecordingUsageEvents::minutes(double seconds) {
  if (!(seconds > 0)) return 0;
  return std::int64_t(std::ceil(seconds / 60));
}

UsageEvent RecordingUsageEvents::recordingStarted(bool microphone, bool systemAudio, bool screen, bool camera,
                                                  const base::UUID& recordID) {
  return {"recording_started",
          {{"sources", std::string(recordedSources(microphone, systemAudio, screen, camera))},
           {"recordID", recordID.text()}}};
}

UsageEvent RecordingUsageEvents::recordingFinished(double seconds, const base::UUID& recordID) {
  return {
      "recording_finished",
      {{"length", std::string(lengthBucket(seconds))}, {"minutes", minutes(seconds)}, {"recordID", recordID.text()}}};
}

UsageEvent RecordingUsageEvents::recordingDiscarded(double seconds) {
  return {"recording_discarded", {{"minutes", minutes(seconds)}}};
}

UsageEvent RecordingUsageEvents::errorShown(ErrorCode code) {
  return {"error_shown", {{"code", std::string(toText(code))}}};
}

UsageEvent RecordingUsageEvents::screenRecordingStopped(ScreenStop reason) {
  static constexpr std::array<std::string_view, 4> texts{"switched_off", "disk_full", "permission_revoked", "failed"};
  return {"screen_recording_stopped", {{"reason", std::string(texts[std::size_t(reason)])}}};
}

UsageEvent RecordingUsageEvents::cameraRecordingStopped(CameraStop reason) {
  static constexpr std::array<std::string_view, 5> texts{"switched_off", "disk_full", "permission_revoked",
                                                         "camera_lost", "finished"};
  return {"camera_recording_stopped", {{"reason", std::string(texts[std::size_t(reason)])}}};
}

}  // namespace tallowmere
