#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "packages/formats/LocalDateTime.hpp"

namespace marlowgate {

// A moment together with the UTC offset in force where it was taken. The same moment taken at two
// offsets gives two different values. Text: "2023-11-14T23:13:20.123+01:00" (always three fraction
// digits when written; 0 to 3 accepted when read).
struct Timestamp {
  using Date = std::chrono::system_clock::time_point;

  std::int64_t millisecondsSince1970 = 0;
  std::int32_t offsetSeconds = 0;  // east of UTC

  // Whether the text can carry the offset so that reading it gives the same value back: whole
  // minutes, less than 24 hours either way.
  static bool isWritableOffset(std::int32_t offsetSeconds);

  // The date rounded to the millisecond (halves away from zero); none for an offset the text
  // cannot carry.
  static std::optional<Timestamp> at(Date date, std::int32_t offsetSeconds);
  // With the offset of the process's local zone at that date (the C library's tm_gmtoff), taken
  // to the nearest whole minute: zones had offsets in seconds before about 1972, which the text
  // cannot carry. The moment itself is kept exactly.
  static Timestamp inLocalZone(Date date);
  // From seconds since 1970; NaN gives 0 and values beyond the 64-bit millisecond range are
  // clamped, never converted with undefined behaviour. None for an offset the text cannot carry.
  static std::optional<Timestamp> fromSeconds(double secondsSince1970, std::int32_t offsetSeconds);
  static std::optional<Timestamp> fromText(std::string_view text);

  // Milliseconds divided by 1000, clamped to the range the system clock can hold.
  Date date() const;
  LocalDateTime local() const;
  std::string text() const;

  bool operator==(const Timestamp&) const = default;
};

}  // namespace marlowgate

// Both fields take part: the same moment at two offsets hashes differently.
template <>
struct std::hash<marlowgate::Timestamp> {
  std::size_t operator()(const marlowgate::Timestamp& value) const noexcept {
    return std::hash<std::int64_t>{}(value.millisecondsSince1970) * 31 + std::hash<std::int32_t>{}(value.offsetSeconds);
  }
};
