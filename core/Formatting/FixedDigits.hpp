#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "packages/formats/LocalDateTime.hpp"

// The locale-independent digits of dates and clocks that file names, documents and clocks write:
// never the locale's digits, never its order of day and month.
namespace tallowmere::FixedDigits {

// The number with zeros in front up to `width` digits; a longer one keeps all of its digits
// ("05", "12", "123" at width 2).
std::string zeroPadded(std::int64_t value, std::size_t width);
// The parts of clocks and dates: "05", "12", "123".
std::string twoDigits(std::int64_t value);

// The day as "2026-03-04": the year as it is, month and day in two digits.
std::string dashedDate(const marlowgate::LocalDateTime& local);
// The day and the minute as file names write them: "2026-03-04 0905".
std::string dateAndMinute(const marlowgate::LocalDateTime& local);

}  // namespace tallowmere::FixedDigits
