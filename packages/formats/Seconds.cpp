#include "packages/formats/Seconds.hpp"

#include <cmath>
#include <limits>

namespace marlowgate {

double roundedToMilliseconds(double seconds) {
  // From 2^53 milliseconds on, a double holds nothing finer than a millisecond, and scaling there
  // and back would move the value to a neighbouring double (1e20 would become 9.999999999999998e19).
  if (!std::isfinite(seconds) || std::fabs(seconds) * 1000 >= 0x1p53) return seconds;
  return std::round(seconds * 1000) / 1000;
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
