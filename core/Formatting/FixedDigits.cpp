/*
 * Builds the digits of dates and clocks on one padding helper, with the date functions joining its
 * results.
 */
#include "core/Formatting/FixedDigits.hpp"

namespace tallowmere::FixedDigits {

std::string zeroPadded(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  // The test also guards the unsigned subtraction, which would wrap around for a number longer
  // than `width`.
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::string twoDigits(std::int64_t value) { return zeroPadded(value, 2); }

std::string dashedDate(const marlowgate::LocalDateTime& local) {
  return std::to_string(local.year) + "-" + twoDigits(local.month) + "-" + twoDigits(local.day);
}

std::string dateAndMinute(const marlowgate::LocalDateTime& local) {
  return dashedDate(local) + " " + twoDigits(local.hour) + twoDigits(local.minute);
}

}  // namespace tallowmere::FixedDigits
