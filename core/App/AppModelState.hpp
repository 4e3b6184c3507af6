#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/Capture/CapturePermissions.hpp"
#include "core/Environment/AppModelStoreState.hpp"
#include "core/Environment/RecordingActivity.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

class Settings;

// The plain values the application model keeps about the recording, its sources and
// permissions, the terms and the diagnostics counters. The model owns one and announces a change
// only when `assign` reports that a value really changed, so that a beat of 30 a second that
// finds nothing new stays silent.
struct AppModelState {
  using Source = RecordingDetails::Source;
  struct MinimumBuild {
    std::int64_t build = 0;
    std::string reason;
    bool operator==(const MinimumBuild&) const = default;
  };

  // Recording, sources and permissions.
  RecordingActivity recording;
  bool microphoneOn = true;
  bool systemAudioOn = true;
  bool screenOn = false;
  bool cameraOn = false;
  MicrophonePermission microphonePermission = MicrophonePermission::notAsked;
  ScreenPermission screenPermission = ScreenPermission::notGranted;
  CameraPermission cameraPermission = CameraPermission::notAsked;
  bool askedForScreen = false;
  std::map<Source, double> levels;
  double levelsShownAt = 0;
  double sleptSeconds = 0;
  std::set<Source> stoppedSources;
  std::optional<double> microphoneFellBackAt;
  bool fallbackBandRead = false;
  bool panelIsOpen = false;
  bool returnedToEarphones = false;
  bool retryAwaitingDevice = false;
  bool fallbackNotified = false;
  bool systemAudioSeemsRefused = false;
  std::optional<std::int64_t> stoppedAtMaximumHours;
  bool recordingsFolderIsUnreachable = false;
  bool startInProgress = false;
  std::int64_t panelOpenings = 0;
  bool opensAtLogin = false;
  bool loginItemCanSwitchOn = true;

  // Terms and updates.
  bool termsAskedByStart = false;
  bool termsWindowOpen = false;
  MinimumBuild minimumBuild;
  bool requiredUpdateRecorded = false;

  // Record store and library.
  AppModelStoreState storeState = AppModelStoreState::ok;
  std::int64_t scannedHeld = 0;

  // Diagnostics counters.
  std::int64_t exportsCompleted = 0;
  std::int64_t exportsFailed = 0;
  std::optional<std::int64_t> lastWholeExportRecords;
  std::int64_t wholeExportsStopped = 0;
  std::int64_t recordingsIncluded = 0;
  std::int64_t speakerResets = 0;
  std::int64_t recordsMerged = 0;
  std::int64_t mergesFailed = 0;
  std::int64_t stillsSaved = 0;
  std::int64_t screenRecordingsRemoved = 0;
  std::int64_t screenBytesFreed = 0;
  std::int64_t screenshotsTaken = 0;
  std::int64_t cameraRecordingsRemoved = 0;

  // The state of a new model: the four source switches come from the settings, the microphone
  // permission from what the capture engine answers now, everything else starts empty.
  static AppModelState initial(const Settings& settings, MicrophonePermission microphone);

  bool isRecordingOrPaused() const { return recording.isRecordingOrPaused(); }

  // Clears `termsAskedByStart` whenever the terms window is (left) closed; answers whether
  // anything changed.
  bool setTermsWindowOpen(bool open);

  bool operator==(const AppModelState&) const = default;
};

// Stores `value` in `field` and answers whether it differed; doubles compare numerically.
template <typename T, typename U>
bool assign(T& field, U&& value) {
  if (field == value) return false;
  field = std::forward<U>(value);
  return true;
}

}  // namespace tallowmere
