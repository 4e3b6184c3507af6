#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace marlowgate {

// A length of time in seconds, always a whole number of milliseconds.
struct Seconds {
  double value = 0;

  Seconds() = default;
  // Rounded to the millisecond, halves away from zero: 1.0005 holds 1.001.
  explicit Seconds(double seconds);
  static Seconds zero() { return Seconds(); }

  // Whole milliseconds, clamped to the 64-bit range (NaN gives 0): a huge or broken value read
  // from a file never reaches an undefined integer conversion.
  std::int64_t milliseconds() const;

  auto operator<=>(const Seconds& other) const { return value <=> other.value; }
  bool operator==(const Seconds& other) const { return value == other.value; }
};

// Rounds to the nearest whole number of milliseconds, halves away from zero, without ever
// converting to an integer (so huge and non-finite values pass through unchanged).
double roundedToMilliseconds(double seconds);

}  // namespace marlowgate

template <>
struct std::hash<marlowgate::Seconds> {
  // 0 and -0 are equal and must hash alike.
  std::size_t operator()(const marlowgate::Seconds& value) const noexcept {
    return std::hash<double>{}(value.value == 0 ? 0.0 : value.value);
  }
};
