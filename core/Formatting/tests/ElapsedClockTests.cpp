#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Formatting/ElapsedClock.hpp"

namespace tallowmere {
namespace {

struct ClockCase {
  double seconds;
  std::string menuBar;
  std::string panel;
};

constexpr double kClockNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kClockInfinity = std::numeric_limits<double>::infinity();

TEST(ElapsedClock, WritesBothFormsFromTheWholeSeconds) {
  const std::vector<ClockCase> cases = {
      {0, "0:00", "00:00:00"},
      {5, "0:05", "00:00:05"},
      {59.99, "0:59", "00:00:59"},  // the fraction is dropped, not rounded
      {754, "12:34", "00:12:34"},
      {3599, "59:59", "00:59:59"},
      {3600, "1:00:00", "01:00:00"},
      {3725, "1:02:05", "01:02:05"},
      {86399, "23:59:59", "23:59:59"},
      {36000, "10:00:00", "10:00:00"},
      {360000, "100:00:00", "100:00:00"},  // hours keep every digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(ElapsedClock::menuBar(c.seconds), c.menuBar);
    EXPECT_EQ(ElapsedClock::panel(c.seconds), c.panel);
  }
}

// Lengths come from documents and clocks that can be wrong; none of them may reach an
// out-of-range integer conversion (the sanitizers in the test build would stop the run).
TEST(ElapsedClock, ValuesThatAreNotALengthShowAsZeroOrAreHeldAtTheLargestCount) {
  const std::vector<ClockCase> cases = {
      {-5, "0:00", "00:00:00"},
      {-0.5, "0:00", "00:00:00"},
      {kClockNaN, "0:00", "00:00:00"},
      {kClockInfinity, "0:00", "00:00:00"},
      {-kClockInfinity, "0:00", "00:00:00"},
      // 2^63 - 1 whole seconds split into hours, minutes and seconds.
      {1e300, "2562047788015215:30:07", "2562047788015215:30:07"},
      {9223372036854775808.0, "2562047788015215:30:07", "2562047788015215:30:07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(ElapsedClock::menuBar(c.seconds), c.menuBar);
    EXPECT_EQ(ElapsedClock::panel(c.seconds), c.panel);
  }
}

}  // namespace
}  // namespace tallowmere
