#pragma once

#include <vector>

#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere::RecordImages {

// The order in which a record's images are shown: those with a time first, by time, then by the
// moment they were made; then those without a time, by the moment they were made.
std::vector<RecordingDetails::Image> ordered(std::vector<RecordingDetails::Image> images);

}  // namespace tallowmere::RecordImages
