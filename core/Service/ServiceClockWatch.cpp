/*
 * Estimates how far this computer's clock is from the service's, using the date in each answer.
 * answered() reads the date through readHTTPDate, compares it with the times of sending and
 * arrival, and keeps the result of the latest sent request for offsetSeconds(). A mutex guards the
 * offset together with its sending time. httpDate writes the same format that readHTTPDate reads.
 */
#include "core/Service/ServiceClockWatch.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "packages/formats/LocalDateTime.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace tallowmere {

namespace {

// Sunday comes first to match weekday::c_encoding(), where Sunday is 0. The views cover whole
// literals, so data() is null-terminated, as "%s" needs.
constexpr std::array<std::string_view, 7> clockWatchDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> clockWatchMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::optional<int> clockWatchDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  // The result needs no check: the text is all digits, and callers pass at most four, which fit an
  // int.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double clockWatchSeconds(std::chrono::system_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

ServiceClockWatch::ServiceClockWatch(std::function<Moment()> now) : now_(std::move(now)) {}

std::optional<ServiceClockWatch::Moment> ServiceClockWatch::readHTTPDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters at fixed places.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  bool knownDay = false;
  for (auto day : clockWatchDays) knownDay = knownDay || day == text.substr(0, 3);
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (clockWatchMonths[static_cast<std::size_t>(i)] == text.substr(8, 3)) month = i + 1;
  const auto day = clockWatchDigits(text.substr(5, 2));
  const auto year = clockWatchDigits(text.substr(12, 4));
  const auto hour = clockWatchDigits(text.substr(17, 2));
  const auto minute = clockWatchDigits(text.substr(20, 2));
  const auto second = clockWatchDigits(text.substr(23, 2));
  // Month 0 means that no name matched, as the loop above stores 1 to 12.
  if (!knownDay || month == 0 || !day || !year || !hour || !minute || !second) return std::nullopt;
  const auto civil = marlowgate::LocalDateTime::fromFields(*year, month, *day, *hour, *minute, *second);
  if (!civil) return std::nullopt;
  return marlowgate::OutsideTime::fromCivil(*civil, 0, 0);
}

std::string ServiceClockWatch::httpDate(Moment moment) {
  // Floor, not truncation, keeps moments before 1970 right: half a second before the epoch is
  // second -1, 23:59:59 on 31 December 1969.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(moment.time_since_epoch()).count();
  const auto civil = marlowgate::LocalDateTime::fromSecondsSinceEpoch(seconds);
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
  const auto weekday = std::chrono::weekday(days).c_encoding();
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", clockWatchDays[weekday].data(), civil.day,
                clockWatchMonths[static_cast<std::size_t>(civil.month - 1)].data(), civil.year, civil.hour,
                civil.minute, civil.second);
  return text;
}

void ServiceClockWatch::answered(Moment sent, Moment came, std::optional<std::string_view> date) {
  if (!date) return;
  const auto service = readHTTPDate(*date);
  if (!service) return;
  // The date has whole seconds and was written somewhere between sending and answering: only
  // what lies beyond that stretch (and the second the date drops) is the clocks' difference.
  const auto earliest = sent - std::chrono::seconds(1);
  const auto latest = came + std::chrono::seconds(1);
  // Positive means this computer's clock is ahead. Sent at 12:00:00 and answered at 12:00:02, a
  // date of 11:59:30 lies 29 seconds before the earliest, 11:59:59, and gives 29; a date of
  // 12:05:02 lies 299 past the latest and gives -299. Zero is stored as well, so agreeing clocks
  // replace an older difference.
  double offset = 0;
  if (*service < earliest) offset = clockWatchSeconds(earliest - *service);
  if (*service > latest) offset = -clockWatchSeconds(*service - latest);
  std::lock_guard held(mutex_);
  // Calls may overlap and be answered out of order, so an answer to an earlier request must not
  // replace what a later one showed. Equal sending times do replace it.
  if (offsetSent_ && sent < *offsetSent_) return;
  offset_ = offset;
  offsetSent_ = sent;
}

// None until an answer with a readable date has come, which differs from 0, clocks that agree.
std::optional<double> ServiceClockWatch::offsetSeconds() const {
  std::lock_guard held(mutex_);
  return offset_;
}

}  // namespace tallowmere
