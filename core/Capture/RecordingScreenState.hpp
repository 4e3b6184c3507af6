#pragma once

#include <cstdint>
#include <optional>

#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// The screen video of a recording.
struct RecordingScreenState {
  bool isOn = false;
  bool waitingForPermission = false;
  std::optional<RecordingDetails::OffStretch::Cause> stopped;
  std::int64_t bytes = 0;
  bool operator==(const RecordingScreenState&) const = default;
};

}  // namespace tallowmere
