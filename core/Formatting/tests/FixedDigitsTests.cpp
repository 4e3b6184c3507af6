/*
 * Checks the zero-padded numbers and the dashed dates built from them against fixed strings, with
 * no locale involved.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Formatting/FixedDigits.hpp"

namespace tallowmere {
namespace {

struct PaddingCase {
  std::int64_t value;
  std::size_t width;
  std::string text;
};

// The width is a minimum and never cuts: 123 at width 2 stays "123", and width 0 still writes the
// digit 3.
TEST(FixedDigits, PadsWithZerosUpToTheWidthAndKeepsEveryLongerDigit) {
  const std::vector<PaddingCase> cases = {
      {0, 2, "00"},   {5, 2, "05"},      {9, 2, "09"},        {10, 2, "10"}, {59, 2, "59"}, {123, 2, "123"},
      {7, 4, "0007"}, {2026, 4, "2026"}, {12345, 4, "12345"}, {3, 0, "3"},   {3, 1, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FixedDigits::zeroPadded(c.value, c.width), c.text);
  }
  // twoDigits follows the same rule, so 100 keeps its third digit.
  EXPECT_EQ(FixedDigits::twoDigits(4), "04");
  EXPECT_EQ(FixedDigits::twoDigits(100), "100");
}

// Fields that a format does not show have no effect: an hour of 23 leaves the dashed date alone,
// and 9:05:59 gives 0905, with the seconds dropped and not rounded up.
TEST(FixedDigits, WritesTheDayWithTwoDigitMonthAndDayAndTheYearAsItIs) {
  EXPECT_EQ(FixedDigits::dashedDate({.year = 2026, .month = 3, .day = 4}), "2026-03-04");
  EXPECT_EQ(FixedDigits::dashedDate({.year = 1999, .month = 12, .day = 31, .hour = 23}), "1999-12-31");
  // The year is never padded: the export folder and transcript names have always written it so.
  EXPECT_EQ(FixedDigits::dashedDate({.year = 987, .month = 1, .day = 9}), "987-01-09");
  EXPECT_EQ(FixedDigits::dateAndMinute({.year = 2026, .month = 3, .day = 4, .hour = 9, .minute = 5, .second = 59}),
            "2026-03-04 0905");
  EXPECT_EQ(FixedDigits::dateAndMinute({.year = 2026, .month = 11, .day = 30, .hour = 23, .minute = 59}),
            "2026-11-30 2359");
}

}  // namespace
}  // namespace tallowmere
