#pragma once

#include <map>
#include <optional>
#include <set>

#include "core/Capture/RecordingCameraState.hpp"
#include "core/Capture/RecordingEnding.hpp"
#include "core/Capture/RecordingLimitPrompt.hpp"
#include "core/Capture/RecordingScreenState.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// What a recording session shows of itself at one moment.
struct RecordingSnapshot {
  enum class Activity { none, recording, paused };
  Activity activity = Activity::none;
  double elapsed = 0;
  std::map<RecordingDetails::Source, double> levels;  // the sources that are on, 0 to 1
  double sleptSeconds = 0;
  std::set<RecordingDetails::Source> stoppedSources;
  bool systemAudioSeemsRefused = false;
  std::optional<RecordingLimitPrompt> limit;
  std::optional<RecordingEnding> ending;
  std::optional<RecordingScreenState> screen;  // absent when the screen video never ran and is off
  std::optional<RecordingCameraState> camera;
  std::map<RecordingDetails::Source, double> fallbackSources;  // on the built-in microphone since this recording second
  std::optional<RecordingDetails::Device> microphoneDevice;
  bool operator==(const RecordingSnapshot&) const = default;
};

}  // namespace tallowmere
