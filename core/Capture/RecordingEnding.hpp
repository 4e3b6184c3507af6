#pragma once

#include <optional>

#include "core/Capture/RecordingStopReason.hpp"

namespace tallowmere {

// How a recording came to its end.
struct RecordingEnding {
  enum class Kind { finishedAtMaximum, stopped, finished, discarded };
  Kind kind = Kind::finished;
  bool byCountdown = false;                       // finishedAtMaximum only
  std::optional<RecordingStopReason> stopReason;  // stopped only
  bool operator==(const RecordingEnding&) const = default;
};

}  // namespace tallowmere
