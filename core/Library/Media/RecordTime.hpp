#pragma once

#include <optional>

#include "base/Clock.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere::RecordTime {

// The second of the recording at which a wall-clock moment falls: the time since the start with
// every pause or sleep that ended before it taken away; a moment inside a pause lands where the
// pause was cut. Nothing before the start or after the end.
std::optional<double> recordingTime(base::Clock::WallTime wall, const RecordingDetails& details);

}  // namespace tallowmere::RecordTime
