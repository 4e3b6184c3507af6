// How far this computer's clock is off, from the "Date" of the service's answers.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/Service/ServiceClockWatch.hpp"

namespace tallowmere {
namespace {

using ClockMoment = ServiceClockWatch::Moment;

ClockMoment clockWatchAt(std::int64_t seconds) { return ClockMoment{std::chrono::seconds(seconds)}; }

TEST(ServiceClockWatch, ReadsTheOneHTTPDateFormAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> seconds;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Tue, 14 Nov 2023 22:13:20 GMT", 1700000000},
      {"Thu, 29 Feb 2024 00:00:00 GMT", 1709164800},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},  // the obsolete forms are not taken
      {"Sun Nov  6 08:49:37 1994", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"sun, 06 nov 1994 08:49:37 GMT", std::nullopt},
      {"Fri, 30 Feb 2024 00:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Xyz 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 0A Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMT ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = ServiceClockWatch::readHTTPDate(c.text);
    if (!c.seconds) {
      EXPECT_FALSE(read) << c.text;
      continue;
    }
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(read->time_since_epoch()).count(), *c.seconds) << c.text;
  }
}

TEST(ServiceClockWatch, WritesTheDateItReads) {
  for (std::int64_t seconds : {784111777LL, 1700000000LL, 1709164800LL, 0LL, 9'000'000'000LL}) {
    const auto text = ServiceClockWatch::httpDate(clockWatchAt(seconds));
    EXPECT_EQ(ServiceClockWatch::readHTTPDate(text), clockWatchAt(seconds)) << text;
  }
  EXPECT_EQ(ServiceClockWatch::httpDate(clockWatchAt(784111777)), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST(ServiceClockWatch, CountsOnlyWhatLiesBeyondTheRequestAndTheDatesLostSecond) {
  struct Case {
    const char* name;
    std::int64_t service;  // the answer's date, seconds
    std::optional<double> offset;
  };
  // Sent at 1000 s and answered at 1004 s on this computer's clock.
  const Case cases[] = {
      {"the service's moment during the request", 1002, 0},
      {"a second before sending: the date drops its fraction", 999, 0},
      {"two hours behind this computer", 1000 - 7200, 7199},
      {"two hours ahead of this computer", 1004 + 7200, -7199},
      {"half a minute ahead", 1034, -29},
  };
  for (const auto& c : cases) {
    ServiceClockWatch watch([] { return clockWatchAt(0); });
    watch.answered(clockWatchAt(1000), clockWatchAt(1004), ServiceClockWatch::httpDate(clockWatchAt(c.service)));
    EXPECT_EQ(watch.offsetSeconds(), c.offset) << c.name;
  }
  ServiceClockWatch watch([] { return clockWatchAt(0); });
  watch.answered(clockWatchAt(1000), clockWatchAt(1004), std::nullopt);
  watch.answered(clockWatchAt(1000), clockWatchAt(1004), std::string_view("yesterday"));
  EXPECT_EQ(watch.offsetSeconds(), std::nullopt) << "an answer without a readable date tells nothing";
}

// Answers come back in any order: the one to the request sent last tells how the clocks stand now,
// even when an answer to an earlier one (its date from before the clock was set) comes after it.
TEST(ServiceClockWatch, TheRequestSentLastTellsHowTheClocksStand) {
  struct Case {
    const char* name;
    std::int64_t sentFirst, cameFirst, serviceFirst;  // the first answer to come: sent, came, its date
    std::int64_t sentNext, cameNext, serviceNext;     // the next to come
    double offset;
  };
  const Case cases[] = {
      {"an earlier request's answer comes late", 2000, 2004, 2002 + 7200, 1000, 2005, 1002, -7197},
      {"a later request's answer comes next", 1000, 1004, 1002, 2000, 2004, 2002 + 7200, -7197},
      {"two sent at one moment: the last to come", 1000, 1004, 1002 + 7200, 1000, 1005, 1003, 0},
  };
  for (const auto& c : cases) {
    ServiceClockWatch watch([] { return clockWatchAt(0); });
    watch.answered(clockWatchAt(c.sentFirst), clockWatchAt(c.cameFirst),
                   ServiceClockWatch::httpDate(clockWatchAt(c.serviceFirst)));
    watch.answered(clockWatchAt(c.sentNext), clockWatchAt(c.cameNext),
                   ServiceClockWatch::httpDate(clockWatchAt(c.serviceNext)));
    EXPECT_EQ(watch.offsetSeconds(), c.offset) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere
