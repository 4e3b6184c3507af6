#pragma once

#include <cstdint>
#include <string>

#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere::PartNames {

// The upload file of one part inside the record's "engine" folder, e.g. "system-part-3.m4a".
inline std::string uploadFile(RecordingSource source, std::int64_t index) {
  return std::string(toText(source)) + "-part-" + std::to_string(index) + ".m4a";
}

}  // namespace tallowmere::PartNames
