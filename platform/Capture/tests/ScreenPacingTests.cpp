#include "platform/Capture/ScreenPacing.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tallowmere::platform::ScreenPacing;

// The ticks a capture thread waits for when it asks at the moments given (each the moment it
// woke from the tick before), at 10 a second from 100.0.
TEST(ScreenPacingTest, TicksKeepToTheirLatticeAndLeaveOutWhatALateThreadMissed) {
  struct Case {
    const char* what;
    std::vector<double> askedAt;
    std::vector<double> ticks;
  };
  const std::vector<Case> cases{
      {"a thread on time", {99.95, 100.0, 100.1, 100.2}, {100.0, 100.1, 100.2, 100.3}},
      {"a thread a little late each time keeps the lattice",
       {100.0, 100.03, 100.13, 100.24},
       {100.0, 100.1, 100.2, 100.3}},
      {"a tick passed less than half a step ago is still taken", {100.0, 100.14, 100.2}, {100.0, 100.1, 100.2}},
      {"a thread that slept past two ticks goes on at the nearest", {100.0, 100.33, 100.36}, {100.0, 100.3, 100.4}},
      {"half a step past a tick is too late for it", {100.0, 100.15}, {100.0, 100.2}},
      {"asked before the first tick: the lattice reaches back", {99.4, 99.56}, {99.4, 99.6}},
      {"asked again early: never the same tick twice", {100.0, 99.9, 99.9}, {100.0, 100.1, 100.2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPacing pacing(10, 100.0);
    std::vector<double> ticks;
    for (const double now : c.askedAt) ticks.push_back(pacing.nextTick(now));
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << i;
  }
}

TEST(ScreenPacingTest, TheAlignedTickLiesHalfWayBetweenTwoSlots) {
  EXPECT_DOUBLE_EQ(ScreenPacing::alignedTick(15, 42.0), 42.0 + 1.0 / 30);
  EXPECT_DOUBLE_EQ(ScreenPacing::alignedTick(30, 7.5), 7.5 + 1.0 / 60);
}

// Which ticks grab, given at each whether the screen changed since the look before.
TEST(ScreenPacingTest, AScreenIsGrabbedWhenItChangedAndWhileItMoves) {
  constexpr bool T = true, F = false;
  struct Case {
    const char* what;
    int imagesPerSecond;
    std::vector<bool> changed;
    std::vector<bool> grabs;
  };
  const std::vector<Case> cases{
      {"the first tick grabs a still screen", 15, {F, F, F}, {T, F, F}},
      {"the first look's change is the first picture, not motion", 15, {T, F, F}, {T, F, F}},
      {"a screen moving at every tick", 15, {T, T, T, T}, {T, T, T, T}},
      {"a film whose frame came late: no change, then two", 15, {T, T, F, T, T}, {T, T, T, T, T}},
      {"a film whose player fell behind for two ticks", 15, {T, T, F, F, T}, {T, T, T, T, T}},
      {"a screen that stopped: two more at 15 a second, then no longer", 15, {T, T, F, F, F, F}, {T, T, T, T, F, F}},
      {"a lone change", 15, {F, F, T, F, F, F, F}, {T, F, T, T, T, F, F}},
      {"a screen that stopped: four more at 30 a second", 30, {T, T, F, F, F, F, F, F}, {T, T, T, T, T, T, F, F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPacing pacing(c.imagesPerSecond, 0);
    std::vector<bool> grabs;
    for (const bool changed : c.changed) grabs.push_back(pacing.grabs(changed));
    EXPECT_EQ(grabs, c.grabs);
  }
}

}  // namespace
