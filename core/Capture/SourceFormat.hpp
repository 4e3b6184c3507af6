#pragma once

#include <cstdint>

#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere {

// What an audio source delivers once it has started.
struct SourceFormat {
  double sampleRate = 0;  // Hz of the chunks the source pushes
  AudioDeviceKind deviceKind = AudioDeviceKind::none;
  bool operator==(const SourceFormat&) const = default;
};

// Why a source could not start: the platform's status code, -1 where none is known.
struct SourceFailure {
  std::int32_t status = -1;
  bool operator==(const SourceFailure&) const = default;
};

}  // namespace tallowmere
