/*
 * Turns times read from outside into moments on the system clock, or into nothing when a time is
 * malformed or out of range. Texts are cut into calendar fields, fraction and offset, which meet
 * in fromCivil. That path and fromMilliseconds both end in outsideMoment, where the clock's range
 * is checked.
 */
#include "packages/formats/OutsideTime.hpp"

#include <limits>
#include <string>

#include "packages/formats/TimeText.hpp"

namespace marlowgate::OutsideTime {

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// A count of nanoseconds, worked out in 128 bits, as a moment; none where it does not fit the
// clock's 64 bits.
std::optional<Moment> outsideMoment(__int128 ticks) {
  // 9,223,372,036,855 ms comes in as 9,223,372,036,855,000,000 ns, just above the 64-bit maximum,
  // and gives nothing.
  if (ticks < std::numeric_limits<std::int64_t>::min() || ticks > std::numeric_limits<std::int64_t>::max())
    return std::nullopt;
  return Moment(std::chrono::duration_cast<Moment::duration>(std::chrono::nanoseconds(std::int64_t(ticks))));
}

// The fraction after a seconds field, ".250" as 250,000,000 ns: 1 to 9 digits.
std::optional<std::int64_t> outsideFraction(std::string_view& rest) {
  if (!rest.starts_with('.')) return 0;
  std::size_t count = 1;
  while (count < rest.size() && rest[count] >= '0' && rest[count] <= '9') ++count;
  // The count includes the point, so 1 means no digits and 11 or more means over nine.
  if (count == 1 || count > 10) return std::nullopt;
  std::int64_t value = 0;
  // Runs nine times whatever was written, filling with zeros: ".25" gives 25 and then seven zeros,
  // 250,000,000.
  for (std::size_t i = 1; i < 10; ++i) value = value * 10 + (i < count ? rest[i] - '0' : 0);
  rest.remove_prefix(count);
  return value;
}

// "Z", or "+hh:mm" / "-hh:mm", as seconds east of UTC.
std::optional<std::int32_t> outsideOffset(std::string_view rest) {
  if (rest == "Z") return 0;
  // The size is checked first because the indexing here and timetext::digits do no bounds check of
  // their own.
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') return std::nullopt;
  const auto hours = timetext::digits(rest, 1, 2), minutes = timetext::digits(rest, 4, 2);
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  return (*hours * 3600 + *minutes * 60) * (rest[0] == '-' ? -1 : 1);
}

}  // namespace

std::optional<Moment> fromMilliseconds(std::int64_t milliseconds) {
  // Widened before multiplying, since the product can exceed 64 bits.
  return outsideMoment(__int128{milliseconds} * 1'000'000);
}

std::optional<Moment> fromCivil(const LocalDateTime& local, std::int64_t nanoseconds, std::int32_t offsetSeconds) {
  if (!LocalDateTime::fromFields(local.year, local.month, local.day, local.hour, local.minute, local.second) ||
      nanoseconds < 0 || nanoseconds >= nanosecondsPerSecond || offsetSeconds <= -86'400 || offsetSeconds >= 86'400)
    return std::nullopt;
  // East is ahead of UTC, so the offset is taken off: 11:30 at +02:00 is 09:30Z. The fraction
  // always counts forward, also before 1970: 23:59:59.250Z on 1969-12-31 is -1 s + 250,000,000 ns.
  return outsideMoment(__int128{local.secondsSinceEpoch() - offsetSeconds} * nanosecondsPerSecond + nanoseconds);
}

std::optional<Moment> fromText(std::string_view text) {
  if (text.size() < 20) return std::nullopt;
  const auto local = LocalDateTime::fromText(text.substr(0, 19));
  if (!local) return std::nullopt;
  std::string_view rest = text.substr(19);
  const auto fraction = outsideFraction(rest);
  // A bad fraction leaves the offset empty too, so one check covers both.
  const auto offset = fraction ? outsideOffset(rest) : std::nullopt;
  if (!offset) return std::nullopt;
  return fromCivil(*local, *fraction, *offset);
}

std::optional<Moment> fromDay(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  const auto local = LocalDateTime::fromText(std::string(text) + "T00:00:00");
  if (!local) return std::nullopt;
  return fromCivil(*local, 0, 0);
}

}  // namespace marlowgate::OutsideTime
