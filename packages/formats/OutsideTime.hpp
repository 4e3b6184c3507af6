#pragma once

// The one way a time read from outside (a service answer, a feed, a document, a capture) comes
// onto the program's clock. The system clock counts nanoseconds in 64 bits, which reach from
// 1677-09-21T00:12:43.145224192Z to 2262-04-11T23:47:16.854775807Z; arithmetic on a moment beyond
// overflows, so such a time is refused here rather than converted. No leap second is read: the
// clock does not count them, and no writer of the program's documents makes one.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "packages/formats/LocalDateTime.hpp"

namespace marlowgate::OutsideTime {

using Moment = std::chrono::system_clock::time_point;

// Milliseconds since 1970 (UTC).
std::optional<Moment> fromMilliseconds(std::int64_t milliseconds);

// A calendar date and time in a zone `offsetSeconds` east of UTC, plus `nanoseconds` of a second
// (0 to 999,999,999); none for fields out of range as well.
std::optional<Moment> fromCivil(const LocalDateTime& local, std::int64_t nanoseconds, std::int32_t offsetSeconds);

// An internet date and time, "2026-03-01T09:30:00.250Z" or "2026-03-01T11:30:00+02:00": a
// fraction of 1 to 9 digits or none, then "Z" or an offset of hours below 24 and minutes below 60.
std::optional<Moment> fromText(std::string_view text);

// A day, "2026-03-01", at midnight UTC.
std::optional<Moment> fromDay(std::string_view text);

}  // namespace marlowgate::OutsideTime
