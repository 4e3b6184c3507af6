#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "packages/formats/LocalDateTime.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// Every text the interface shows for a moment, a length of time, a size, a rate, a fraction or a folder.
// Pure functions; the words, their order and punctuation come from the locale's data (ICU), the
// choices made here are which fields and units are shown, in which width, and how values are
// clamped and rounded first. `locale` is an ICU or BCP 47 locale identifier ("en_US", "de-DE").
// Formatters are made once per locale and kept; every function is safe to call from any thread.
namespace DisplayFormats {

// Moments are shown at the wall-clock time they had where they were taken (the Timestamp's own
// UTC offset, or UTC for an offset beyond 18 hours), whatever zone the person is in now.
// Abbreviated weekday, day, abbreviated month, year, hour and minute.
std::string recordingStart(const marlowgate::Timestamp& start, std::string_view locale);
// The same fields for a wall-clock time, shown exactly as its fields say; empty for a time that
// does not exist.
std::string recordingStart(const marlowgate::LocalDateTime& start, std::string_view locale);
// Wide weekday, day, wide month, hour and minute (no year): the spoken label of a records-list row.
std::string recordingStartSpoken(const marlowgate::Timestamp& start, std::string_view locale);
// Abbreviated weekday, day and abbreviated month.
std::string rowDay(const marlowgate::Timestamp& moment, std::string_view locale);
// Day and abbreviated month ("17 Dec", "Dec 17").
std::string shortDay(const marlowgate::Timestamp& moment, std::string_view locale);
// Wide weekday, day and wide month.
std::string dayHeading(const marlowgate::Timestamp& moment, std::string_view locale);
// Hour and minute, with the locale's choice of a 12- or 24-hour clock.
std::string rowTime(const marlowgate::Timestamp& moment, std::string_view locale);
std::string timeOfDay(const marlowgate::Timestamp& moment, std::string_view locale);

// A length in one unit with wide unit names: seconds up to 59, then whole minutes (never hours).
std::string audioLength(double seconds, std::string_view locale);
// The same with abbreviated unit names.
std::string shortLength(double seconds, std::string_view locale);
// Seconds up to 59, then hours and minutes ("2 hours", "1 hour, 30 minutes").
std::string maximumLength(double seconds, std::string_view locale);
// Hours, minutes and seconds in wide words, zero-valued units left out.
std::string timeInWords(double seconds, std::string_view locale);
// A position as minutes and two-digit seconds ("1:05").
std::string clipTime(double seconds, std::string_view locale);

// A size in multiples of 1000 in the fitting unit; zero is spelled out in words.
std::string byteCount(std::int64_t bytes, std::string_view locale);
std::string bytes(std::int64_t bytes, std::string_view locale);
// A size to the nearest ten million bytes, a half rounding up.
std::string roundedBytes(std::int64_t bytes, std::string_view locale);

// A rate in kilohertz with at most one fraction digit ("48 kHz", "44.1 kHz").
std::string sampleRate(std::int64_t hertz, std::string_view locale);
// A whole percentage of a fraction clamped into 0...1; not-a-number counts as 1.
std::string percent(double fraction, std::string_view locale);
// The locale's ordinal form ("1st", "2."), or the plain digits when it has none.
std::string ordinal(std::int64_t number, std::string_view locale);

// The home folder of the current user in the user database (not $HOME), if there is one.
std::optional<std::string> realHome();
// The folder's path with the home folder written as "~".
std::string folderPath(const std::filesystem::path& folder, const std::optional<std::string>& home);

}  // namespace DisplayFormats
}  // namespace tallowmere
