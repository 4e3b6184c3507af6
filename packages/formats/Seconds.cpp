#include "packages/formats/Seconds.hpp"

#include <cmath>
#include <limits>

namespace marlowgate {

double roundedToMilliseconds(double seconds) {
  if (!std::isfinite(seconds)) return seconds;
  double milliseconds = std::round(seconds * 1000);
  // Far beyond any length of time we meet, the scaled value no longer has a fraction anyway.
  if (!std::isfinite(milliseconds)) return seconds;
  return milliseconds / 1000;
}

Seconds::Seconds(double seconds) : value(roundedToMilliseconds(seconds)) {}

std::int64_t Seconds::milliseconds() const {
  double scaled = std::round(value * 1000);
  if (std::isnan(scaled)) return 0;
  // 2^63 is exactly representable; anything at or above it would overflow the conversion.
  constexpr double limit = 9223372036854775808.0;
  if (scaled >= limit) return std::numeric_limits<std::int64_t>::max();
  if (scaled < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(scaled);
}

}  // namespace marlowgate
