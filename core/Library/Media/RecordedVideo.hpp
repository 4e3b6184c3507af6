#pragma once

#include <string_view>

namespace tallowmere {

// One of a record's two videos, always the record folder's own file of that name.
enum class RecordedVideo { screen, camera };

inline std::string_view fileName(RecordedVideo video) {
  return video == RecordedVideo::screen ? "screen.mp4" : "camera.mp4";
}

// Whether the window offers to remove a video: shown and enabled, shown but not choosable now
// (its folder cannot be reached), or not shown.
enum class ScreenRemovalOffer { available, disabled, absent };

// The outcome of keeping a still of the screen video.
enum class StillOutcome { saved, notRecorded, failed };

}  // namespace tallowmere
