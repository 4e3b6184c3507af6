#pragma once

#include <cmath>

#include "packages/formats/Seconds.hpp"

namespace tallowmere {

// A length or offset of time read from a result or transcript: anything beyond a few decades, or a
// negative length, is a damaged document, not a recording. Refusing it keeps the arithmetic of gaps
// and turns away from infinities that could never be written back.
inline constexpr double longestSeconds = 1e9;

inline bool isSaneSeconds(const marlowgate::Seconds& seconds, bool mayBeNegative = false) {
  const double v = seconds.value;
  return std::isfinite(v) && std::fabs(v) <= longestSeconds && (mayBeNegative || v >= 0);
}

}  // namespace tallowmere
