#pragma once

#include <optional>
#include <vector>

#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// Chooses the stretch of a reference clip among one voice's segments: the longest segment whose
// length lies within the limits; failing that, the longest of at least 2 s, cut down to the
// maximum from its start. Earlier segments win ties; a pick never spans two segments.
struct ClipPicker {
  struct Pick {
    double start = 0;  // seconds on the segments' time line
    double end = 0;
    double length() const { return end - start; }
    bool operator==(const Pick&) const = default;
  };

  static std::optional<Pick> pick(const std::vector<TranscriptionResult::Segment>& segments, double minimumSeconds,
                                  double maximumSeconds);
};

}  // namespace tallowmere
