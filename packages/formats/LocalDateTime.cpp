/*
 * Converts between calendar fields, seconds counted from 1970-01-01 and a fixed text of 19
 * characters, with no time zone involved. Text is checked for its shape in fromText and then for
 * its values in fromFields, which turns the fields into seconds and back. That check needs
 * civilFromDays and daysFromCivil to stay exact inverses, or real dates would be refused.
 */
#include "packages/formats/LocalDateTime.hpp"

#include <algorithm>
#include <cstdio>

#include "packages/formats/TimeText.hpp"

namespace marlowgate {

namespace {

// Beyond about 31 million years the fields would no longer fit an int; no stored text comes near.
constexpr std::int64_t secondsLimit = 1'000'000'000'000'000;

// The civil-from-days and days-from-civil computations: day 0 is 1970-01-01, eras of 400 years
// (146097 days) counted from 0000-03-01, months from March.
struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate civilFromDays(std::int64_t days) {
  // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last and shifts no
  // other month.
  days += 719468;
  // Rounds down for negative days too: day -1 gives era -1 and dayOfEra 146096.
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days before dividing. The last term matters on the final day of an era:
  // 146096 becomes 145999 and year 399, not 400.
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Five months from March have 153 days. dayOfYear 31 gives 157 / 153 = 1, April, and the next
  // line makes it day 1.
  std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  // January and February belong to the March year that began a calendar year earlier.
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  std::int64_t yearOfEra = year - era * 400;
  // The day is not held to its month: 2026-02-30 counts on to 2 March, which is how fromFields
  // notices it.
  std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<LocalDateTime> LocalDateTime::fromFields(int year, int month, int day, int hour, int minute, int second) {
  LocalDateTime fields{year, month, day, hour, minute, second};
  bool inRange = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
                 hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
  // The round trip through a count of seconds refuses days that do not exist (2026-02-30).
  if (!inRange || fromSecondsSinceEpoch(fields.secondsSinceEpoch()) != fields) return std::nullopt;
  return fields;
}

LocalDateTime LocalDateTime::fromSecondsSinceEpoch(std::int64_t seconds) {
  seconds = std::clamp(seconds, -secondsLimit, secondsLimit);
  // Rounding down keeps the time of day from going negative: second -1 is day -1 at 86399,
  // 1969-12-31T23:59:59.
  std::int64_t days = timetext::floorDivide(seconds, 86400);
  std::int64_t timeOfDay = seconds - days * 86400;
  CivilDate date = civilFromDays(days);
  return {static_cast<int>(date.year),
          date.month,
          date.day,
          static_cast<int>(timeOfDay / 3600),
          static_cast<int>(timeOfDay / 60 % 60),
          static_cast<int>(timeOfDay % 60)};
}

std::int64_t LocalDateTime::secondsSinceEpoch() const {
  return daysFromCivil(year, month, day) * 86400 + std::int64_t{hour} * 3600 + minute * 60 + second;
}

std::string LocalDateTime::text() const {
  char buffer[64];
  // %04d pads but does not cut, so a year above 9999 gives a longer text that fromText refuses.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  return buffer;
}

std::optional<LocalDateTime> LocalDateTime::fromText(std::string_view text) {
  // Comes first, since the fixed positions below exist only in a text of this length.
  if (text.size() != 19) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  auto year = timetext::digits(text, 0, 4);
  auto month = timetext::digits(text, 5, 2);
  auto day = timetext::digits(text, 8, 2);
  auto hour = timetext::digits(text, 11, 2);
  auto minute = timetext::digits(text, 14, 2);
  auto second = timetext::digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return fromFields(*year, *month, *day, *hour, *minute, *second);
}

}  // namespace marlowgate
