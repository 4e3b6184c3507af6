#pragma once

#include <cstdint>

namespace tallowmere {

// The recording has reached its maximum length and ends in `secondsLeft` unless it is extended.
struct RecordingLimitPrompt {
  double reachedSeconds = 0;
  std::int64_t secondsLeft = 0;
  bool operator==(const RecordingLimitPrompt&) const = default;
};

}  // namespace tallowmere
