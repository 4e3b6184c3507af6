#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/Capture/FragmentClock.hpp"

namespace tallowmere::platform {
namespace {

// Fragments of 20 ms: the measurement of one (nothing: a hole in the stream before the next)
// and the time it must get.
struct Step {
  std::optional<double> measured;
  double expected = 0;
  bool queuedBehind = false;  // more audio waits to be read after this fragment
};

// Each case gives, fragment by fragment, its measurement and the time it must get.
TEST(FragmentClockTest, TimesEachFragment) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"the first fragment takes its measurement", {{10.0, 10.0}}},
      {"audio that follows on joins where the last fragment ended, whatever the wobble",
       {{10.0, 10.0}, {10.025, 10.02}, {10.041, 10.04}, {10.089, 10.06}}},
      {"a measurement earlier than the run brings the time down, and the run goes on from there",
       {{10.0, 10.0}, {10.005, 10.005}, {10.012, 10.012}, {10.035, 10.032}}},
      {"a run found far too late is set back to the measurement", {{10.0, 10.0}, {9.9, 9.9}, {9.925, 9.92}}},
      {"a gap longer than a block starts afresh", {{10.0, 10.0}, {10.5, 10.5}, {10.53, 10.52}}},
      {"after a hole the next fragment is timed by its measurement alone",
       {{10.0, 10.0}, {std::nullopt}, {10.021, 10.021}}},
      // Held back 20 s (the recorder was stopped): the first fragment read measures late, since
      // most of what the server kept has not reached this side yet; the backlog follows on.
      {"audio handed over late with more queued behind it follows on where it belongs",
       {{10.0, 10.0}, {29.8, 10.02, true}, {29.81, 10.04, true}, {10.061, 10.06}, {10.082, 10.08}}},
      {"a gap with nothing queued behind starts afresh, as before",
       {{10.0, 10.0}, {10.5, 10.5, false}, {10.53, 10.52, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FragmentClock clock;
    int index = 0;
    for (const auto& step : c.steps) {
      if (!step.measured) {
        clock.forget();
        continue;
      }
      const double at = clock.start(*step.measured, step.queuedBehind);
      EXPECT_DOUBLE_EQ(at, step.expected) << "fragment " << index;
      clock.advance(at, 0.02);
      ++index;
    }
  }
}

}  // namespace
}  // namespace tallowmere::platform
