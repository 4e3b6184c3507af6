/*
 * Writes a length of time as clock digits: split cuts it into hours, minutes and seconds, and both
 * public functions pad and join those parts.
 */
#include "core/Formatting/ElapsedClock.hpp"

#include <cstdint>

#include "core/Formatting/FixedDigits.hpp"
#include "core/Formatting/WholeSeconds.hpp"

namespace tallowmere::ElapsedClock {
namespace {

using FixedDigits::twoDigits;

struct ClockParts {
  std::int64_t hours;
  std::int64_t minutes;
  std::int64_t seconds;
};

ClockParts split(double seconds) {
  const std::int64_t whole = wholeSeconds(seconds);
  return {whole / 3600, whole % 3600 / 60, whole % 60};
}

}  // namespace

std::string menuBar(double seconds) {
  const ClockParts parts = split(seconds);
  // Under an hour the minutes lead unpadded, so 65 gives "1:05"; 3725 splits into 1, 2 and 5 and
  // gives "1:02:05".
  if (parts.hours == 0) return std::to_string(parts.minutes) + ":" + twoDigits(parts.seconds);
  return std::to_string(parts.hours) + ":" + twoDigits(parts.minutes) + ":" + twoDigits(parts.seconds);
}

std::string panel(double seconds) {
  const ClockParts parts = split(seconds);
  return twoDigits(parts.hours) + ":" + twoDigits(parts.minutes) + ":" + twoDigits(parts.seconds);
}

}  // namespace tallowmere::ElapsedClock
