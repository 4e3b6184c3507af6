#pragma once

#include <cstdint>
#include <optional>

#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// The camera video of a recording.
struct RecordingCameraState {
  bool isOn = false;
  bool waitingForPermission = false;
  bool inUse = false;
  std::optional<RecordingDetails::OffStretch::Cause> stopped;
  std::int64_t bytes = 0;
  bool operator==(const RecordingCameraState&) const = default;
};

}  // namespace tallowmere
