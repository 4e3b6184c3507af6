#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace tallowmere {

// The recording-length choices, in hours.
struct MaximumLength {
  static constexpr std::array<std::int64_t, 7> choices{1, 2, 3, 4, 6, 8, 12};
  static constexpr std::int64_t defaultHours = 4;

  // A stored value that is not one of the choices (absent included) reads as the default.
  static constexpr std::int64_t hours(std::optional<std::int64_t> stored) {
    if (stored && std::find(choices.begin(), choices.end(), *stored) != choices.end()) return *stored;
    return defaultHours;
  }
};

}  // namespace tallowmere
