#pragma once

#include <cmath>
#include <cstdint>

#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// How long an export took, as its log line tells it: whole seconds, halves away from zero, never
// below 0 (the wall clock may have been set back meanwhile).
inline std::int64_t exportSeconds(const marlowgate::Timestamp& start, const marlowgate::Timestamp& end) {
  const double seconds = double(end.millisecondsSince1970 - start.millisecondsSince1970) / 1000;
  return seconds <= 0 ? 0 : std::int64_t(std::round(seconds));
}

}  // namespace tallowmere
