#pragma once

#include "core/Formats/DeviceKinds.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// The word a track goes by in the transcription's log lines (the client's and the engine's alike).
inline marlowgate::LogToken trackLogToken(RecordingSource source) {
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

}  // namespace tallowmere
