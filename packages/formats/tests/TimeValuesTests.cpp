/*
 * Pins down the edges of three time types: a moment with a zone offset, a calendar date and time
 * without a zone, and a span of seconds. Tests run tables of cases through a conversion, mostly
 * naming the input when one fails, and several convert back to prove that nothing is lost. Two
 * tests change the TZ variable of the whole process and put it back before they check anything, so
 * they must not run beside threads that use local time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "packages/formats/LocalDateTime.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"

namespace {

using marlowgate::LocalDateTime;
using marlowgate::Seconds;
using marlowgate::Timestamp;

TEST(Timestamp, WritesLocalTimeThreeFractionDigitsAndTheOffset) {
  struct Case {
    std::int64_t milliseconds;
    std::int32_t offset;
    const char* text;
  };
  // The offset is added to the moment before the fields are split: 22:13:20.123 UTC with 3600
  // reads 23:13:20.123. Moments before 1970 must be divided rounding down, not towards zero: -1001
  // ms is second -2 plus 999 ms, which gives 58.999.
  const Case cases[] = {
      {1'700'000'000'123, 3600, "2023-11-14T23:13:20.123+01:00"},
      {1'700'000'000'123, -12600, "2023-11-14T18:43:20.123-03:30"},
      {-1, 0, "1969-12-31T23:59:59.999+00:00"},
      {-1000, 0, "1969-12-31T23:59:59.000+00:00"},
      {-1001, 0, "1969-12-31T23:59:58.999+00:00"},
      {0, 0, "1970-01-01T00:00:00.000+00:00"},
      {0, -34200, "1969-12-31T14:30:00.000-09:30"},
      {0, 19800, "1970-01-01T05:30:00.000+05:30"},
      {0, 4 * 3600 + 30 * 60 + 30, "1970-01-01T04:30:30.000+04:30"},  // offset seconds dropped
      {1'709'208'000'050, 0, "2024-02-29T12:00:00.050+00:00"},
      {253'402'300'799'999, 0, "9999-12-31T23:59:59.999+00:00"},
      {-62'135'596'800'000, 0, "0001-01-01T00:00:00.000+00:00"},
  };
  // The parentheses around the braced value are needed, as the macro would otherwise split its
  // arguments at the comma inside the braces.
  for (const auto& c : cases) EXPECT_EQ((Timestamp{c.milliseconds, c.offset}.text()), c.text) << c.milliseconds;
}

TEST(Timestamp, ReadsTheWrittenFormsAndZeroToThreeFractionDigits) {
  struct Case {
    const char* text;
    Timestamp expected;
  };
  // Fraction digits count from the point, so ".5" is 500 ms, ".05" is 50 and ".005" is 5. An
  // offset of "-00:00" reads as plain zero. The last row takes 23:59, or 86,340 seconds, off noon
  // UTC to get the moment.
  const Case cases[] = {
      {"2023-11-14T23:13:20.123+01:00", {1'700'000'000'123, 3600}},
      {"2023-11-14T18:43:20.123-03:30", {1'700'000'000'123, -12600}},
      {"1969-12-31T23:59:59.999+00:00", {-1, 0}},
      {"2026-01-01T00:00:00-00:00", {1'767'225'600'000, 0}},
      {"2024-02-29T12:00:00+01:00", {1'709'204'400'000, 3600}},
      {"2024-02-29T12:00:00.5+01:00", {1'709'204'400'500, 3600}},
      {"2024-02-29T12:00:00.05+01:00", {1'709'204'400'050, 3600}},
      {"2024-02-29T12:00:00.005+01:00", {1'709'204'400'005, 3600}},
      {"2024-02-29T12:00:00.000+23:59", {1'709'208'000'000 - 86340'000, 86340}},
  };
  for (const auto& c : cases) EXPECT_EQ(Timestamp::fromText(c.text), c.expected) << c.text;
}

TEST(Timestamp, RefusesEveryOtherForm) {
  for (const char* text : {
           "2024-02-29T12:00:00.+01:00",      // a point without digits
           "2024-02-29T12:00:00.1234+01:00",  // four digits
           "2025-02-29T12:00:00+01:00",       // no such day
           "2026-01-01T00:00:00Z",            // no "Z"
           "2026-01-01T00:00:00+0100",        // no offset without a colon
           "2026-01-01 00:00:00+01:00",       // no space for "T"
           "2026-01-01t00:00:00+01:00",       // no lower-case "t"
           "2026-01-01T00:00:00+24:00",       // offset hours below 24
           "2026-01-01T00:00:00+01:60",       // offset minutes below 60
           "2026-01-01T00:00:00x1+01:00",     // no point before the fraction
           "2026-01-01T00:00:00.1a+01:00",    // digits only
           "2026-01-01T00:00:00*01:00",       // a sign
           "+026-01-01T00:00:00+01:00",       // year digits only
           "2026-01-01T00:00:00+1:00",        // too short
           "",
       }) {
    EXPECT_FALSE(Timestamp::fromText(text)) << text;
  }
}

TEST(Timestamp, AnOffsetWithSecondsReadsBackAWholeMinuteOffsetAndALaterMoment) {
  // The text shows the local time with all 16,230 seconds of offset added, but names only 04:30,
  // which is 16,200. Reading takes off the smaller number, so the moment comes back 30 seconds
  // later.
  Timestamp written{1'000'000'000'000, 4 * 3600 + 30 * 60 + 30};
  auto read = Timestamp::fromText(written.text());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->offsetSeconds, 4 * 3600 + 30 * 60);
  EXPECT_EQ(read->millisecondsSince1970, written.millisecondsSince1970 + 30'000);
}

TEST(Timestamp, TextsRoundTripAcrossCenturiesAndOffsets) {
  // The bounds stay inside the years 1 to 9999 with room to spare, so no offset pushes the local
  // date out of a four-digit year. The uneven step varies the date, the time of day and the
  // milliseconds together.
  for (std::int64_t ms = -62'000'000'000'000; ms < 253'000'000'000'000; ms += 7'777'777'777'777) {
    for (std::int32_t offset : {0, 3600, -34200, 50400, -43200}) {
      Timestamp value{ms, offset};
      EXPECT_EQ(Timestamp::fromText(value.text()), value) << value.text();
    }
  }
}

TEST(Timestamp, DatesRoundToTheMillisecondHalvesAwayFromZero) {
  using std::chrono::nanoseconds;
  struct Case {
    std::int64_t nanoseconds;
    std::int64_t milliseconds;
  };
  const Case cases[] = {{1'499'999, 1}, {1'500'000, 2}, {-1'500'000, -2}, {-1'499'999, -1}, {0, 0}};
  for (const auto& c : cases) {
    // The clock's own tick may be coarser than a nanosecond, and the cast then cuts towards zero.
    // The cases survive that: 1,499,999 ns cut to 1,499 microseconds still rounds to 1 ms.
    Timestamp::Date date{std::chrono::duration_cast<Timestamp::Date::duration>(nanoseconds(c.nanoseconds))};
    EXPECT_EQ(Timestamp::at(date, 60)->millisecondsSince1970, c.milliseconds) << c.nanoseconds;
  }
  EXPECT_EQ(Timestamp::at(Timestamp{1234, 0}.date(), 0)->millisecondsSince1970, 1234);
}

TEST(Timestamp, TakesTheLocalZoneOffsetFromTheCLibrary) {
  const char* old = std::getenv("TZ");
  // The value is copied because the pointer from getenv may no longer hold after setenv changes
  // the variable.
  std::string saved = old ? old : "";
  ::setenv("TZ", "<ABC>-05:30", 1);
  ::tzset();
  // POSIX zone strings count hours west of UTC as positive, so "-05:30" lies east and must give
  // +19,800 seconds. The tzset call before this makes the C library take up the new variable.
  auto stamp = Timestamp::inLocalZone(Timestamp::Date{});
  // An unset variable is unset again rather than left empty, since the two can mean different
  // zones. This comes before the checks, so later tests get the old zone even when one fails.
  old ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
  ::tzset();
  EXPECT_EQ(stamp.offsetSeconds, 19800);
  EXPECT_EQ(stamp.text(), "1970-01-01T05:30:00.000+05:30");
}

// Every offset a timestamp is made with comes back the same from its text; one the text cannot
// carry is refused when the timestamp is made, and a zone's offset in seconds is taken to the
// nearest minute with the moment kept.
TEST(Timestamp, AnOffsetTheTextCannotCarryIsRefusedWhenMade) {
  struct Case {
    std::int32_t offsetSeconds;
    bool made;
  };
  // An offset passes when it is a whole number of minutes below 24 hours in either direction.
  // 86,340 is 23:59 and passes, 1,172 is 19 minutes 32 seconds and fails, and 86,400 is a full day
  // and fails.
  const Case cases[] = {
      {0, true},     {19800, true},  {-34200, true}, {86340, true},   {-86340, true},
      {1172, false}, {-2670, false}, {86400, false}, {-86400, false}, {1'000'000, false},
  };
  const Timestamp::Date date{std::chrono::milliseconds(1'700'000'000'123)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offsetSeconds);
    const auto made = Timestamp::at(date, c.offsetSeconds);
    // This stops the test on a mismatch, because the lines below dereference the result when it
    // exists.
    ASSERT_EQ(made.has_value(), c.made);
    EXPECT_EQ(Timestamp::fromSeconds(1.7e9, c.offsetSeconds).has_value(), c.made);
    if (made) {
      EXPECT_EQ(Timestamp::fromText(made->text()), made);
    }
  }
}

TEST(Timestamp, AZoneOffsetInSecondsIsTakenToTheNearestMinute) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  ::setenv("TZ", "<LMT>-00:19:32", 1);  // Amsterdam's offset before 1937
  ::tzset();
  auto stamp = Timestamp::inLocalZone(Timestamp::Date{std::chrono::seconds(1000)});
  old ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
  ::tzset();
  // The zone is 1,172 seconds east, or 19 minutes 32 seconds, and 20 minutes is nearest. The same
  // 1,172 is refused when it is passed to at directly; only the zone lookup rounds.
  EXPECT_EQ(stamp.offsetSeconds, 1200);
  EXPECT_EQ(stamp.millisecondsSince1970, 1'000'000) << "the moment is kept";
  EXPECT_EQ(Timestamp::fromText(stamp.text()), stamp);
}

TEST(Timestamp, HugeOrBrokenSecondsAreClampedNotConverted) {
  struct Case {
    double seconds;
    std::int64_t milliseconds;
  };
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  // Converting a double outside the range of the integer type is undefined in C++, so the limits
  // must be applied first. 9.3e15 seconds looks harmless but is 9.3e18 ms, just above the largest
  // 64-bit value of about 9.22e18. NaN has no nearest limit and becomes 0.
  const Case cases[] = {
      {1.0005, 1001},
      {-1.0005, -1001},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), max},
      {-std::numeric_limits<double>::infinity(), min},
      {1e300, max},
      {-1e300, min},
      {9.3e15, max},
  };
  for (const auto& c : cases) EXPECT_EQ(Timestamp::fromSeconds(c.seconds, 0)->millisecondsSince1970, c.milliseconds);
  // The extreme moments still have a text and a date, without overflowing anything.
  Timestamp latest{max, 86399}, earliest{min, -86399}, epoch{0, 0};
  EXPECT_FALSE(latest.text().empty());
  EXPECT_FALSE(earliest.text().empty());
  EXPECT_LT(earliest.date(), epoch.date());
  EXPECT_GT(latest.date(), epoch.date());
}

TEST(LocalDateTime, FieldsMustBeInRangeAndTheDayMustExist) {
  struct Case {
    int year, month, day, hour, minute, second;
    bool valid;
  };
  // Years run from 1 to 9999 and seconds stop at 59, so a leap second has no value here. 2000 is a
  // leap year because it divides by 400, while 1900 divides by 100 only and has no 29 February.
  const Case cases[] = {
      {9999, 12, 31, 23, 59, 59, true}, {1, 1, 1, 0, 0, 0, true},      {2024, 2, 29, 0, 0, 0, true},
      {2000, 2, 29, 0, 0, 0, true},     {1900, 2, 29, 0, 0, 0, false}, {2025, 2, 29, 0, 0, 0, false},
      {2026, 2, 30, 0, 0, 0, false},    {2026, 4, 31, 0, 0, 0, false}, {2026, 1, 1, 0, 0, 60, false},
      {2026, 1, 1, 24, 0, 0, false},    {2026, 1, 1, 0, 60, 0, false}, {2026, 13, 1, 0, 0, 0, false},
      {2026, 1, 0, 0, 0, 0, false},     {0, 1, 1, 0, 0, 0, false},     {10000, 1, 1, 0, 0, 0, false},
      {2026, 0, 1, 0, 0, 0, false},     {2026, 1, 1, -1, 0, 0, false},
  };
  for (const auto& c : cases) {
    auto value = LocalDateTime::fromFields(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(value.has_value(), c.valid) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
  }
}

TEST(LocalDateTime, TextIsFixedAndReadsBackOnlyInThatForm) {
  EXPECT_EQ(LocalDateTime::fromFields(2026, 3, 7, 9, 5, 0)->text(), "2026-03-07T09:05:00");
  EXPECT_EQ(LocalDateTime::fromText("2026-03-07T09:05:00"), LocalDateTime::fromFields(2026, 3, 7, 9, 5, 0));
  EXPECT_EQ(LocalDateTime::fromText("0042-01-02T03:04:05"), LocalDateTime::fromFields(42, 1, 2, 3, 4, 5));
  // The last text has the right length of 19 characters, with a leading space making up for a
  // missing digit, so a length check alone would let it through.
  for (const char* text : {"2026-03-07T09:05", "2026-03-07T09:05:000", "2026-03-07 09:05:00", "2026/03/07T09:05:00",
                           "2026-3-07T09:05:00", "2026-03-07T09:05:0a", "2026-02-30T09:05:00", " 2026-03-07T09:05:0"}) {
    EXPECT_FALSE(LocalDateTime::fromText(text)) << text;
  }
}

TEST(LocalDateTime, SecondsSinceEpochIsTheInverseOfTheFields) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // The cases sit where calendar arithmetic tends to slip. Second -1 belongs to the day before the
  // epoch, so the day must be rounded down, and 2100 is not a leap year, so its 1 March follows 28
  // February directly.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00"},
      {-1, "1969-12-31T23:59:59"},
      {951'782'400, "2000-02-29T00:00:00"},
      {4'107'542'400, "2100-03-01T00:00:00"},
      {-2'208'988'800, "1900-01-01T00:00:00"},
      {253'402'300'799, "9999-12-31T23:59:59"},
  };
  for (const auto& c : cases) {
    auto fields = LocalDateTime::fromSecondsSinceEpoch(c.seconds);
    EXPECT_EQ(fields.text(), c.text);
    EXPECT_EQ(fields.secondsSinceEpoch(), c.seconds);
  }
}

TEST(Seconds, HoldsWholeMillisecondsRoundedHalvesAwayFromZero) {
  struct Case {
    double given, held;
  };
  const Case cases[] = {{1.0004, 1.0}, {1.0005, 1.001}, {-1.0005, -1.001}, {2.0004, 2.0}, {0.0015, 0.002}, {0, 0}};
  // EXPECT_EQ compares doubles exactly, so the held value must be the very double that the literal
  // names, such as 1.001 for 1.0005.
  for (const auto& c : cases) EXPECT_EQ(Seconds(c.given).value, c.held) << c.given;
  EXPECT_EQ(Seconds::zero().value, 0);
  EXPECT_LT(Seconds(1), Seconds(1.001));
  EXPECT_EQ(Seconds(1.0004), Seconds(1.0));
}

TEST(Seconds, ValuesWithoutRoomForAFractionAreLeftExactlyAsTheyAre) {
  // From 2^53 milliseconds up, a double has no bits left for a fraction of a millisecond, so
  // rounding could only disturb the value. For the largest double, multiplying by 1000 would even
  // give infinity.
  const double unchanged[] = {1e20, -1e20, 0x1p53 / 1000, 1.7976931348623157e308, 9007199254740.993};
  for (double value : unchanged) EXPECT_EQ(Seconds(value).value, value) << value;
  EXPECT_EQ(marlowgate::roundedToMilliseconds(1e20), 1e20);
  EXPECT_EQ(Seconds(9007199254740.0004).value, 9007199254740.0);  // just below: still rounded
}

// The stored value stays infinite or NaN, and only the conversion to an integer clamps. That lets
// an encoder still notice a length that it cannot write.
TEST(Seconds, HugeAndNonFiniteValuesPassThroughAndClampAsMilliseconds) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(Seconds(1e300).value, 1e300);
  EXPECT_TRUE(std::isnan(Seconds(std::nan("")).value));
  EXPECT_EQ(Seconds(1e300).milliseconds(), max);
  EXPECT_EQ(Seconds(-1e300).milliseconds(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Seconds(std::numeric_limits<double>::infinity()).milliseconds(), max);
  EXPECT_EQ(Seconds(std::nan("")).milliseconds(), 0);
  EXPECT_EQ(Seconds(2.5).milliseconds(), 2500);
}

}  // namespace
