/*
 * Checks which outside times OutsideTime accepts and the exact nanosecond count it gives for them.
 * Internet times, plain days, millisecond counts and civil fields each go through their own entry
 * point, and ticksOf turns the result into a number or nothing, so one comparison covers both
 * success and refusal. Many rows come in pairs, the last value that fits beside the first that
 * does not.
 */
#include "packages/formats/OutsideTime.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace marlowgate {
namespace {

using Ticks = std::optional<std::int64_t>;
constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t earliest = std::numeric_limits<std::int64_t>::min();

Ticks ticksOf(const std::optional<OutsideTime::Moment>& moment) {
  if (!moment) return std::nullopt;
  // The cast fixes the unit at nanoseconds whatever tick Moment uses, so the expected counts do
  // not depend on the clock's own unit.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(moment->time_since_epoch()).count();
}

// The clock's nanoseconds reach from 1677-09-21T00:12:43.145224192Z to 2262-04-11T23:47:16.854775807Z;
// a time beyond them, however well written, is refused rather than wrapped round.
TEST(OutsideTime, ReadsInternetTimesTheClockHoldsAndRefusesTheRest) {
  // The range applies to the instant after the offset: 2262-04-12T01:47:16+02:00 is 23:47:16Z on
  // the day before and still fits. At the early end the order of arithmetic matters:
  // 1677-09-21T00:12:43Z is -9223372037 seconds, which is too low in nanoseconds, yet adding the
  // fraction .145224192 gives exactly the earliest count.
  const std::pair<const char*, Ticks> cases[] = {
      {"2026-03-01T09:30:00.250Z", 1'772'357'400'250'000'000},
      {"2026-03-01T11:30:00.25+02:00", 1'772'357'400'250'000'000},
      {"2026-03-01T04:00:00.250-05:30", 1'772'357'400'250'000'000},
      {"2026-03-01T09:30:00.123456789Z", 1'772'357'400'123'456'789},
      {"2026-03-01T09:30:00Z", 1'772'357'400'000'000'000},
      {"2262-04-11T23:47:16.854775807Z", latest},
      {"2262-04-12T01:47:16+02:00", 9'223'372'036'000'000'000},
      {"1677-09-21T00:12:43.145224192Z", earliest},
      {"1677-09-20T22:12:44-02:00", -9'223'372'036'000'000'000},
      // Beyond the clock.
      {"2262-04-11T23:47:16.854775808Z", std::nullopt},
      {"2262-04-11T23:47:17Z", std::nullopt},
      {"2262-04-11T23:47:16-00:01", std::nullopt},
      {"9999-12-31T23:59:59Z", std::nullopt},
      {"1677-09-21T00:12:43.145224191Z", std::nullopt},
      {"1677-09-21T00:12:43Z", std::nullopt},
      {"1600-01-01T00:00:00Z", std::nullopt},
      {"0001-01-01T00:00:00Z", std::nullopt},
      // No leap second, and nothing that is not such a time.
      {"2016-12-31T23:59:60Z", std::nullopt},
      {"2026-03-01T09:30:00.1234567891Z", std::nullopt},
      {"2026-03-01T09:30:00.Z", std::nullopt},
      {"2026-03-01T09:30:00", std::nullopt},
      {"2026-03-01T09:30:00z", std::nullopt},
      {"2026-03-01T09:30:00+24:00", std::nullopt},
      {"2026-03-01T09:30:00+02:60", std::nullopt},
      {"2026-03-01T09:30:00+0200", std::nullopt},
      {"2026-02-30T09:30:00Z", std::nullopt},
      {"2026-03-01 09:30:00Z", std::nullopt},
      {"+2026-03-01T09:30:00Z", std::nullopt},
      {"2026-03-01", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, ticks] : cases) EXPECT_EQ(ticksOf(OutsideTime::fromText(text)), ticks) << text;
}

TEST(OutsideTime, ReadsDaysAndMillisecondCountsTheClockHolds) {
  // A day stands for its midnight in UTC. 2262-04-11 is day 106751, or 9223286400 seconds, and
  // fits. 1677-09-21 is refused although the clock reaches part of it, because its midnight comes
  // before 00:12:43.
  const std::pair<const char*, Ticks> days[] = {
      {"2262-04-11", 9'223'286'400'000'000'000},
      {"2262-04-12", std::nullopt},
      {"1677-09-22", -9'223'286'400'000'000'000},
      {"1677-09-21", std::nullopt},
      {"9999-12-31", std::nullopt},
      {"2026-02-29", std::nullopt},
      {"2026-03-01T00:00:00Z", std::nullopt},
      {"2026-3-01", std::nullopt},
  };
  for (const auto& [text, ticks] : days) EXPECT_EQ(ticksOf(OutsideTime::fromDay(text)), ticks) << text;

  // A count is multiplied by 1000000, so 9223372036854 is the last that fits; the rows with latest
  // and earliest would overflow if multiplied unchecked.
  const std::pair<std::int64_t, Ticks> counts[] = {
      {1'772'357'400'250, 1'772'357'400'250'000'000},
      {-1, -1'000'000},
      {9'223'372'036'854, 9'223'372'036'854'000'000},
      {9'223'372'036'855, std::nullopt},
      {-9'223'372'036'854, -9'223'372'036'854'000'000},
      {-9'223'372'036'855, std::nullopt},
      {latest, std::nullopt},
      {earliest, std::nullopt},
  };
  for (const auto& [milliseconds, ticks] : counts)
    EXPECT_EQ(ticksOf(OutsideTime::fromMilliseconds(milliseconds)), ticks) << milliseconds;
}

TEST(OutsideTime, RefusesCivilFieldsOutOfTheirRanges) {
  const LocalDateTime noon{2026, 3, 1, 12, 0, 0};
  // The largest fraction and an offset one second short of a day are both accepted. The offset is
  // subtracted, so noon at -86399 becomes 11:59:59.999999999Z on the next day.
  EXPECT_EQ(ticksOf(OutsideTime::fromCivil(noon, 999'999'999, -86'399)), 1'772'452'799'999'999'999);
  EXPECT_FALSE(OutsideTime::fromCivil(noon, 1'000'000'000, 0)) << "a whole second of fraction";
  EXPECT_FALSE(OutsideTime::fromCivil(noon, -1, 0)) << "a negative fraction";
  EXPECT_FALSE(OutsideTime::fromCivil(noon, 0, 86'400)) << "an offset of a day";
  EXPECT_FALSE(OutsideTime::fromCivil({2026, 2, 29, 12, 0, 0}, 0, 0)) << "a day that does not exist";
  EXPECT_FALSE(OutsideTime::fromCivil({2026, 3, 1, 12, 0, 60}, 0, 0)) << "a leap second";
}

}  // namespace
}  // namespace marlowgate
