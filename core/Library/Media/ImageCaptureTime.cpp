/*
 * Finds when an image was taken by trying its metadata texts in a fixed order and then the
 * creation time of its file. Each text is read field by field into a calendar time, checked for
 * range, and turned into a moment by a TimeZone: a fixed one when the text brings a usable offset,
 * the caller's otherwise. Text that does not parse gives nothing rather than a guess, which lets
 * the next source be tried.
 */
#include "core/Library/Media/ImageCaptureTime.hpp"

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>

#include "base/Text.hpp"
#include "core/Media/AudioImporter.hpp"

namespace tallowmere {

namespace {

using Date = base::Clock::WallTime;

// Has to pass before the time is used in arithmetic. The day is checked against its month and
// year, so 30 February is refused, and so is a leap second written as 60.
bool valid(const CivilTime& t) {
  const std::chrono::year_month_day day{std::chrono::year(t.year), std::chrono::month(unsigned(t.month)),
                                        std::chrono::day(unsigned(t.day))};
  return day.ok() && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

// Seconds since 1970 of the calendar time read as UTC.
double utcSeconds(const CivilTime& t) {
  // The date must be valid already. For 1970-01-02 at 00:00:01 the day count is 1, giving 86,400 +
  // 1 = 86,401.
  const std::chrono::sys_days day = std::chrono::year_month_day{
      std::chrono::year(t.year), std::chrono::month(unsigned(t.month)), std::chrono::day(unsigned(t.day))};
  return double(day.time_since_epoch().count()) * 86'400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// Nothing for a moment the clock's ticks cannot count: nanoseconds in 64 bits reach about
// 9.22e9 seconds either side of 1970 (the years 1677 to 2262), and converting a number beyond
// that overflows. The bound keeps a margin for the rounding of the conversion.
std::optional<Date> dateOf(double secondsSince1970) {
  using Ticks = Date::duration;
  // The bound below holds only for 64-bit nanosecond ticks; with another clock type this stops the
  // build instead of letting the conversion overflow.
  static_assert(std::ratio_equal_v<Ticks::period, std::nano> && sizeof(Ticks::rep) == 8);
  constexpr double reach = 9.22e9;
  if (!(secondsSince1970 > -reach && secondsSince1970 < reach)) return std::nullopt;  // NaN too
  return Date{std::chrono::duration_cast<Ticks>(std::chrono::duration<double>(secondsSince1970))};
}

// Reads fixed-width fields off the front of a text.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  // On failure the text stays where it was, though the value may already have been overwritten.
  bool number(int digits, int& value) {
    if (text_.size() < std::size_t(digits)) return false;
    value = 0;
    for (int i = 0; i < digits; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text_[std::size_t(i)]))) return false;
      value = value * 10 + (text_[std::size_t(i)] - '0');
    }
    text_.remove_prefix(std::size_t(digits));
    return true;
  }
  bool literal(char c) {
    if (text_.empty() || text_.front() != c) return false;
    text_.remove_prefix(1);
    return true;
  }
  // The digits of a fraction after a point: their value and how many there were.
  int fraction(double& value) {
    // For "25" the sum is 2 × 0.1 + 5 × 0.01 = 0.25 and the count is 2. The count lets callers
    // tell a missing fraction from one of zero and check how many digits were written.
    int count = 0;
    double scale = 0.1;
    value = 0;
    while (!text_.empty() && std::isdigit(static_cast<unsigned char>(text_.front()))) {
      value += (text_.front() - '0') * scale;
      scale /= 10;
      ++count;
      text_.remove_prefix(1);
    }
    return count;
  }
  bool done() const { return text_.empty(); }
  std::string_view rest() const { return text_; }

 private:
  std::string_view text_;
};

// "yyyy-MM-ddTHH:mm", then optionally ":ss" and ".fraction"; what follows is left to the caller.
struct IsoParts {
  CivilTime time;
  bool hasSeconds = false;
  int fractionDigits = 0;
};
std::optional<IsoParts> isoParts(Reader& reader) {
  IsoParts parts;
  CivilTime& t = parts.time;
  if (!reader.number(4, t.year) || !reader.literal('-') || !reader.number(2, t.month) || !reader.literal('-') ||
      !reader.number(2, t.day) || !reader.literal('T') || !reader.number(2, t.hour) || !reader.literal(':') ||
      !reader.number(2, t.minute))
    return std::nullopt;
  if (reader.literal(':')) {
    int second = 0;
    if (!reader.number(2, second)) return std::nullopt;
    parts.hasSeconds = true;
    t.second = second;
    if (reader.literal('.')) {
      double fraction = 0;
      parts.fractionDigits = reader.fraction(fraction);
      // A point must be followed by at least one digit.
      if (parts.fractionDigits == 0) return std::nullopt;
      t.second += fraction;
    }
  }
  // The shape alone would let month 13 or hour 24 through.
  if (!valid(t)) return std::nullopt;
  return parts;
}

}  // namespace

TimeZone TimeZone::fixed(int secondsEastOfUTC) {
  // The offset is subtracted because local time runs ahead of UTC to the east: 12:00 at 7200
  // seconds east is 10:00 UTC.
  return TimeZone([secondsEastOfUTC](const CivilTime& t) -> std::optional<Date> {
    if (!valid(t)) return std::nullopt;
    return dateOf(utcSeconds(t) - secondsEastOfUTC);
  });
}

TimeZone TimeZone::local() {
  return TimeZone([](const CivilTime& t) -> std::optional<Date> {
    if (!valid(t)) return std::nullopt;
    std::tm fields{};
    // The C calendar counts years from 1900 and months from 0, so May 2024 becomes 124 and 4.
    fields.tm_year = t.year - 1900;
    fields.tm_mon = t.month - 1;
    fields.tm_mday = t.day;
    fields.tm_hour = t.hour;
    fields.tm_min = t.minute;
    fields.tm_sec = int(std::floor(t.second));
    fields.tm_isdst = -1;  // the zone's own rule says whether summer time applies
    const std::time_t whole = std::mktime(&fields);
    if (whole == std::time_t(-1) && !(fields.tm_year == 69 && fields.tm_mon == 11 && fields.tm_mday == 31))
      return std::nullopt;
    // The C call knows whole seconds only, so the fraction cut off above is added back here.
    return dateOf(double(whole) + (t.second - std::floor(t.second)));
  });
}

std::optional<Date> TimeZone::moment(const CivilTime& time) const { return rule_(time); }

namespace ImageCaptureTime {

// Gives seconds east of UTC. Characters after the sign that are not digits are skipped, so
// "+05:30" and "+0530" both give 5 × 3600 + 30 × 60 = 19,800, while "+5:30" has three digits and
// is refused.
std::optional<int> zone(std::string_view offset) {
  offset = base::trimmed(offset, base::blanks);
  if (offset == "Z") return 0;
  if (offset.empty() || (offset.front() != '+' && offset.front() != '-')) return std::nullopt;
  const int sign = offset.front() == '-' ? -1 : 1;
  std::string digits;
  for (const char c : offset.substr(1))
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() != 4) return std::nullopt;
  const int hours = std::stoi(digits.substr(0, 2)), minutes = std::stoi(digits.substr(2, 2));
  // The offsets a zone can have: up to 18 hours either way, whole minutes.
  if (minutes >= 60 || hours * 60 + minutes > 18 * 60) return std::nullopt;
  return sign * (hours * 3600 + minutes * 60);
}

// Reads "yyyy:MM:dd HH:mm:ss" and nothing after it. "2024:05:01 10:20:30" with the offset "+02:00"
// is 08:20:30 UTC.
std::optional<Date> exifDate(std::string_view text, std::optional<std::string_view> offset, const TimeZone& timeZone) {
  Reader reader(base::trimmed(text, base::blanks));
  CivilTime t;
  int second = 0;
  if (!reader.number(4, t.year) || !reader.literal(':') || !reader.number(2, t.month) || !reader.literal(':') ||
      !reader.number(2, t.day) || !reader.literal(' ') || !reader.number(2, t.hour) || !reader.literal(':') ||
      !reader.number(2, t.minute) || !reader.literal(':') || !reader.number(2, second) || !reader.done())
    return std::nullopt;
  t.second = second;
  if (!valid(t)) return std::nullopt;
  // An offset that cannot be read does not spoil the date; the caller's zone is used as if there
  // were none.
  if (offset)
    if (const auto seconds = zone(*offset)) return TimeZone::fixed(*seconds).moment(t);
  return timeZone.moment(t);
}

std::optional<Date> isoDate(std::string_view text, const TimeZone& timeZone) {
  Reader reader(base::trimmed(text, base::blanks));
  const auto parts = isoParts(reader);
  if (!parts) return std::nullopt;
  // So "10:20:30.123" at the end of the text is taken and "10:20:30.12" is not. With an offset,
  // the number of digits is not limited this way.
  if (reader.done()) {
    // Without an offset: minutes, seconds, or seconds with exactly three fraction digits.
    if (parts->fractionDigits != 0 && parts->fractionDigits != 3) return std::nullopt;
    return timeZone.moment(parts->time);
  }
  // An internet date and time has seconds and names its own offset, "Z" or "+hh:mm".
  if (!parts->hasSeconds) return std::nullopt;
  const std::string_view rest = reader.rest();
  std::optional<int> offset;
  if (rest == "Z" || rest == "z") {
    // The sign is set aside to check the "hh:mm" shape, then the whole text goes to zone for sign
    // and range. "+19:00" has the right shape but is out of range, so the date is refused rather
    // than read in the caller's zone.
    offset = 0;
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
    Reader zoneReader(rest.substr(1));
    int hours = 0, minutes = 0;
    if (zoneReader.number(2, hours) && zoneReader.literal(':') && zoneReader.number(2, minutes) && zoneReader.done())
      offset = zone(rest);
  }
  if (!offset) return std::nullopt;
  return TimeZone::fixed(*offset).moment(parts->time);
}

// A text that is missing or unreadable passes the turn to the next source: the original date
// first, then the XMP creation date, then the Photoshop date.
std::optional<Date> read(base::ByteView data, const std::optional<std::filesystem::path>& file,
                         const TimeZone& timeZone, const ImageMetadata& metadata) {
  if (const auto texts = metadata.dateTexts(data)) {
    if (texts->dateTimeOriginal) {
      std::optional<std::string_view> offset;
      if (texts->offsetTimeOriginal) offset = *texts->offsetTimeOriginal;
      if (const auto date = exifDate(*texts->dateTimeOriginal, offset, timeZone)) return date;
    }
    for (const auto& xmp : {texts->xmpCreateDate, texts->photoshopDateCreated})
      if (xmp)
        if (const auto date = isoDate(*xmp, timeZone)) return date;
  }
  // Reached when no text gave a date. Image data without a file, such as a pasted image, then has
  // no capture time.
  if (file) return AudioImporter::fileCreated(*file);
  return std::nullopt;
}

}  // namespace ImageCaptureTime
}  // namespace tallowmere
