#pragma once

// Small helpers shared by the hand-written time texts. Internal to the formats package.

#include <cstdint>
#include <optional>
#include <string_view>

namespace marlowgate::timetext {

// Rounds towards minus infinity, so that -1 ms belongs to the second -1.
constexpr std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The number written by `count` ASCII digits at `start`, or nothing if any byte is not 0-9.
constexpr std::optional<int> digits(std::string_view text, std::size_t start, std::size_t count) {
  int value = 0;
  for (std::size_t i = start; i < start + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace marlowgate::timetext
