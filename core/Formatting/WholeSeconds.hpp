#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tallowmere {

// The whole seconds of a length of time that may come from anywhere (a corrupt document, a
// clock that ran backwards): not-a-number, infinities and negative values count as zero, the
// fraction is dropped, and a value beyond the 64-bit range is held at the largest count instead
// of reaching an integer conversion that would be undefined.
inline std::int64_t wholeSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  // 2^63 is exactly representable; every double below it converts without overflow.
  if (seconds >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(seconds);
}

}  // namespace tallowmere
