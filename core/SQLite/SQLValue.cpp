/*
 * Reads a stored number as either numeric type, answering nothing for text, blobs and null rather
 * than parsing them.
 */
#include "core/SQLite/SQLValue.hpp"

#include <cmath>

namespace tallowmere {

std::optional<std::int64_t> SQLValue::integer() const {
  if (auto value = std::get_if<std::int64_t>(&storage_)) return *value;
  if (auto value = std::get_if<double>(&storage_)) return truncated(*value);
  return std::nullopt;
}

// Checks the range first because converting a double that does not fit is undefined behaviour.
// -2.9 gives -2, and -2^63 is accepted because it is exactly the smallest 64-bit integer.
std::optional<std::int64_t> SQLValue::truncated(double value) {
  // 2^63 itself does not fit; anything not finite never reaches the conversion.
  if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::optional<double> SQLValue::real() const {
  if (auto value = std::get_if<double>(&storage_)) return *value;
  // Exact up to 2^53; beyond that the nearest double is given, so 9007199254740993 reads as
  // 9007199254740992.
  if (auto value = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*value);
  return std::nullopt;
}

}  // namespace tallowmere
