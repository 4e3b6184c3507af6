#pragma once

#include <cstdint>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// What every sealed piece of a recording file is bound to: whose file, which record, which file,
// which kind ("audio", "screen", "camera"). Built alike for sealing and opening.
struct RecordingBinding {
  base::UUID owner;
  base::UUID recordID;
  base::UUID fileID;
  std::string kind;

  // "v1|owner|record|file|kind|part size|length": the header's associated data.
  base::Bytes headerData(std::int64_t partSize, std::int64_t length) const;
  // "v1|owner|record|file|kind|index|count|1 for the last part, else 0": so that no part can be
  // moved, dropped, repeated or cut off at the end.
  base::Bytes partData(std::int64_t index, std::int64_t count) const;

  bool operator==(const RecordingBinding&) const = default;
};

}  // namespace tallowmere
