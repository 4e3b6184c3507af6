#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marlowgate {

// A wall-clock date and time without a zone, in the proleptic Gregorian calendar.
// Its text is always "YYYY-MM-DDTHH:MM:SS" (19 characters).
struct LocalDateTime {
  int year = 1970;  // 1...9999
  int month = 1;    // 1...12
  int day = 1;      // a day that exists in that month
  int hour = 0;     // 0...23
  int minute = 0;   // 0...59
  int second = 0;   // 0...59, no leap second

  // Nothing when a field is out of range or the date does not exist (2025-02-29).
  static std::optional<LocalDateTime> fromFields(int year, int month, int day, int hour, int minute, int second);
  // The fields of a count of seconds read as UTC. Any count gives fields; years outside 1...9999
  // are not valid values and their text does not read back.
  static LocalDateTime fromSecondsSinceEpoch(std::int64_t seconds);
  static std::optional<LocalDateTime> fromText(std::string_view text);

  // The fields read as UTC.
  std::int64_t secondsSinceEpoch() const;
  std::string text() const;

  bool operator==(const LocalDateTime&) const = default;
};

}  // namespace marlowgate

template <>
struct std::hash<marlowgate::LocalDateTime> {
  std::size_t operator()(const marlowgate::LocalDateTime& value) const noexcept {
    return std::hash<std::int64_t>{}(value.secondsSinceEpoch());
  }
};
