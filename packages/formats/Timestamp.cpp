/*
 * Converts a Timestamp, a count of milliseconds since 1970 in UTC with a zone offset beside it, to
 * and from clock dates, seconds and text. The offset never changes which moment is meant: local()
 * and text() add it for display, and fromText takes it off again.
 */
#include "packages/formats/Timestamp.hpp"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "packages/formats/Seconds.hpp"
#include "packages/formats/TimeText.hpp"

namespace marlowgate {

namespace {
// The system clock counts nanoseconds in 64 bits: about 292 years either side of 1970.
constexpr std::int64_t dateLimitMilliseconds = std::numeric_limits<std::int64_t>::max() / 1'000'000;
}  // namespace

bool Timestamp::isWritableOffset(std::int32_t offsetSeconds) {
  // The text writes an offset as hours and minutes only, so 5400 passes and 5430, whose 30 seconds
  // would be lost, does not.
  return offsetSeconds % 60 == 0 && offsetSeconds > -24 * 3600 && offsetSeconds < 24 * 3600;
}

std::optional<Timestamp> Timestamp::at(Date date, std::int32_t offsetSeconds) {
  if (!isWritableOffset(offsetSeconds)) return std::nullopt;
  auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
  // Division truncates towards zero and the remainder keeps the sign, so at most one correction
  // below applies. Halves go away from zero: -1,500,000 ns gives -1 with rest -500,000, then -2.
  std::int64_t milliseconds = nanoseconds / 1'000'000;
  std::int64_t rest = nanoseconds % 1'000'000;
  if (rest >= 500'000) ++milliseconds;
  if (rest <= -500'000) --milliseconds;
  return Timestamp{milliseconds, offsetSeconds};
}

Timestamp Timestamp::inLocalZone(Date date) {
  // Floored, so that half a second before 1970 falls in second -1, not 0.
  auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
  time_t moment = static_cast<time_t>(seconds);
  tm fields{};
  // If the zone lookup fails, the offset is UTC's.
  const long zoneOffset = ::localtime_r(&moment, &fields) ? fields.tm_gmtoff : 0;
  const auto minutes = static_cast<std::int32_t>(std::lround(static_cast<double>(zoneOffset) / 60.0));
  // A zone offset with odd seconds is rounded to whole minutes (1172 s becomes 20 min, 1200 s).
  // The clamp to 1439 minutes either way keeps it writable, so at() always has a value to
  // dereference.
  return *at(date, std::clamp(minutes, -(24 * 60 - 1), 24 * 60 - 1) * 60);
}

std::optional<Timestamp> Timestamp::fromSeconds(double secondsSince1970, std::int32_t offsetSeconds) {
  if (!isWritableOffset(offsetSeconds)) return std::nullopt;
  // Going through Seconds rounds to the millisecond, clamps huge values and turns NaN into 0.
  return Timestamp{Seconds(secondsSince1970).milliseconds(), offsetSeconds};
}

Timestamp::Date Timestamp::date() const {
  // A count beyond the clock's range gives the nearest end of it, as scaling to nanoseconds would
  // overflow.
  std::int64_t milliseconds = std::clamp(millisecondsSince1970, -dateLimitMilliseconds, dateLimitMilliseconds);
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::milliseconds(milliseconds)));
}

LocalDateTime Timestamp::local() const {
  return LocalDateTime::fromSecondsSinceEpoch(timetext::floorDivide(millisecondsSince1970, 1000) + offsetSeconds);
}

std::string Timestamp::text() const {
  // Brings a negative remainder into 0 to 999, matching the floored second in local(): -1 ms is
  // second -1 with .999.
  std::int64_t fraction = (millisecondsSince1970 % 1000 + 1000) % 1000;
  std::int64_t absoluteOffset = std::llabs(std::int64_t{offsetSeconds});
  char tail[32];
  std::snprintf(tail, sizeof tail, ".%03d%c%02d:%02d", static_cast<int>(fraction), offsetSeconds < 0 ? '-' : '+',
                static_cast<int>(absoluteOffset / 3600), static_cast<int>(absoluteOffset / 60 % 60));
  return local().text() + tail;
}

std::optional<Timestamp> Timestamp::fromText(std::string_view text) {
  std::size_t n = text.size();
  // 19 characters of date and time plus 6 of offset is the shortest form. The offset is read from
  // the end because the fraction before it varies in length.
  if (n < 25) return std::nullopt;
  char sign = text[n - 6];
  if ((sign != '+' && sign != '-') || text[n - 3] != ':') return std::nullopt;
  auto offsetHours = timetext::digits(text, n - 5, 2);
  auto offsetMinutes = timetext::digits(text, n - 2, 2);
  if (!offsetHours || !offsetMinutes || *offsetHours >= 24 || *offsetMinutes >= 60) return std::nullopt;
  auto local = LocalDateTime::fromText(text.substr(0, 19));
  if (!local) return std::nullopt;

  int fraction = 0;
  if (n != 25) {
    if (text[19] != '.' || n < 27 || n > 29) return std::nullopt;
    std::size_t count = n - 26;  // the digits between "." and the offset
    auto written = timetext::digits(text, 20, count);
    if (!written) return std::nullopt;
    // Scaled to milliseconds by digit count: ".5" is 500, ".25" is 250.
    fraction = *written * (count == 1 ? 100 : count == 2 ? 10 : 1);
  }

  std::int32_t offset = (*offsetHours * 3600 + *offsetMinutes * 60) * (sign == '-' ? -1 : 1);
  return Timestamp{(local->secondsSinceEpoch() - offset) * 1000 + fraction, offset};
}

}  // namespace marlowgate
