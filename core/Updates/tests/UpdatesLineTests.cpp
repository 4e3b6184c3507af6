/*
 * Checks how the one-line update status is derived from an input and a moment. For the same input,
 * line() gives the state and nextChange() the moment at which time alone would alter it, or
 * nothing if only an event can. The two must agree, so the table tests them together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Updates/UpdatesLine.hpp"

namespace tallowmere {
namespace {

using L = UpdatesLine;
using namespace std::chrono_literals;

TEST(UpdatesLineRules, FirstMatchingRuleWinsAndTheNextChangeFollowsTime) {
  const L::Moment now{std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + 10h};
  const UpdateAvailable update{20, "2.0", "notes"};
  struct Case {
    const char* name;
    L::Input input;
    L::State line;
    std::optional<L::Moment> next;
  };
  // A press shows as checking for one second: 400 ms after it, 600 ms remain. A result counts as
  // recent for less than an hour, so 10 minutes leave 50, and at exactly one hour the wording has
  // changed. Times in the future are not recent; a running check has no next change because its
  // end is an event.
  const std::vector<Case> cases{
      {"a press 0.4 s ago", {.pressedAt = now - 400ms}, L::Checking{}, now + 600ms},
      {"a press exactly 1 s ago", {.on = false, .pressedAt = now - 1s}, L::Off{}, std::nullopt},
      {"a press in the future", {.on = false, .pressedAt = now + 5s}, L::Off{}, std::nullopt},
      {"a running check", {.checking = true, .pressedAt = now - 400ms}, L::Checking{}, std::nullopt},
      {"offered beats failure and off",
       {.on = false, .offered = update, .busy = true, .failureShown = true},
       L::Available{update, true},
       std::nullopt},
      {"off, nothing this run", {.on = false, .lastCheck = now - 24h}, L::Off{}, std::nullopt},
      {"off, a check ended this run",
       {.on = false, .lastCheck = now - 10min, .checkEndedThisRun = true},
       L::UpToDate{now - 10min, false},
       now + 50min},
      {"59:59 ago", {.beta = true, .lastCheck = now - 3599s}, L::UpToDate{now - 3599s, true}, now + 1s},
      {"an hour ago", {.lastCheck = now - 1h}, L::NoneFound{now - 1h, false}, std::nullopt},
      {"never checked", {}, L::VersionAlone{}, std::nullopt},
      {"failure, never checked", {.failureShown = true}, L::VersionAlone{}, std::nullopt},
      {"failure, checked long ago",
       {.failureShown = true, .lastCheck = now - 48h},
       L::LastChecked{now - 48h},
       std::nullopt},
      {"last check in the future", {.lastCheck = now + 10min}, L::NoneFound{now + 10min, false}, now + 10min},
  };
  // The moment is passed in, never read from a clock, which keeps the exact boundaries testable.
  for (const auto& c : cases) {
    EXPECT_EQ(L::line(c.input, now).state, c.line) << c.name;
    EXPECT_EQ(L::nextChange(c.input, now), c.next) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere
