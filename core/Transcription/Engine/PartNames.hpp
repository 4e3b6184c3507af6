#pragma once

#include <cstdint>
#include <string>

#include "core/Capture/DeviceKinds.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere::PartNames {

// The word a track goes by in the engine's log lines.
inline marlowgate::LogToken track(RecordingSource source) {
  switch (source) {
    case RecordingSource::microphone:
      return "microphone";
    case RecordingSource::system:
      return "system";
    case RecordingSource::file:
      break;
  }
  return "file";
}

// The upload file of one part inside the record's "engine" folder, e.g. "system-part-3.m4a".
inline std::string uploadFile(RecordingSource source, std::int64_t index) {
  return std::string(toText(source)) + "-part-" + std::to_string(index) + ".m4a";
}

}  // namespace tallowmere::PartNames
