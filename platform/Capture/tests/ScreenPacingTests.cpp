#include "platform/Capture/ScreenPacing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using tallowmere::platform::ScreenPacing;

// The ticks a capture thread waits for when it asks at the moments given (each the moment it
// woke from the tick before), at 10 a second from 100.0: the slot of a tick comes 0.075 s after it.
TEST(ScreenPacingTest, TicksKeepToTheirLatticeAndLeaveOutOnlyWhatALateThreadMissed) {
  struct Case {
    const char* what;
    std::vector<double> askedAt;
    std::vector<double> ticks;
  };
  const std::vector<Case> cases{
      {"a thread on time", {99.99, 100.0, 100.1, 100.2}, {100.0, 100.1, 100.2, 100.3}},
      {"a thread a little late each time keeps the lattice",
       {100.0, 100.03, 100.13, 100.24},
       {100.0, 100.1, 100.2, 100.3}},
      {"a tick whose slot is still ahead is taken at once, however late",
       {100.0, 100.17, 100.2},
       {100.0, 100.1, 100.2}},
      {"a thread that slept past two ticks goes on at the first whose slot is ahead",
       {100.0, 100.33, 100.37, 100.38},
       {100.0, 100.3, 100.4, 100.5}},
      {"a tick whose slot has come is left out", {100.0, 100.175}, {100.0, 100.2}},
      {"asked before the first tick: the lattice reaches back", {99.4, 99.56}, {99.4, 99.5}},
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

TEST(ScreenPacingTest, TheAlignedTickLiesAQuarterOfAStepAfterASlot) {
  EXPECT_DOUBLE_EQ(ScreenPacing::alignedTick(15, 42.0), 42.0 + 1.0 / 60);
  EXPECT_DOUBLE_EQ(ScreenPacing::alignedTick(30, 7.5), 7.5 + 1.0 / 120);
}

// A capture thread at 15 a second, on a clock that moves only as the case says: from each tick it
// is given it comes the tick's delay late (the machine kept it off its cores, the X server kept it
// waiting), and its picture is timed then. The recording shows at each slot the newest picture
// taken at or before it; listed are the slots (counted from the first) that get a picture.
TEST(ScreenPacingTest, APictureTakenLateStillFillsItsOwnSlot) {
  struct Case {
    const char* what;
    std::vector<double> delaysMs;
    std::vector<int> filled;
  };
  const std::vector<Case> cases{
      {"on time", {0, 0, 0, 0}, {1, 2, 3, 4}},
      {"late by more than half a step, less than three quarters", {0, 40, 49, 0}, {1, 2, 3, 4}},
      {"late past its slot: that slot stays empty, the next is filled", {0, 55, 0, 0}, {1, 3, 4}},
      {"late past two slots: the tick whose slot is ahead is taken at once", {0, 150, 0, 0}, {1, 4, 5}},
  };
  constexpr int rate = 15;
  constexpr double step = 1.0 / rate;
  constexpr double firstSlot = 50.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPacing pacing(rate, ScreenPacing::alignedTick(rate, firstSlot));
    double clock = firstSlot;
    std::vector<int> filled;
    for (const double delay : c.delaysMs) {
      clock = std::max(clock, pacing.nextTick(clock)) + delay / 1000;
      // The slot at or after the picture's moment.
      const int slot = int(std::ceil((clock - firstSlot) / step - 1e-9));
      if (filled.empty() || filled.back() != slot) filled.push_back(slot);
    }
    EXPECT_EQ(filled, c.filled);
  }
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
      {"a film whose player a busy machine held back for four ticks", 15, {T, T, F, F, F, F, T}, {T, T, T, T, T, T, T}},
      {"a screen that stopped: five more at 15 a second, then no longer",
       15,
       {T, T, F, F, F, F, F, F, F},
       {T, T, T, T, T, T, T, F, F}},
      {"a lone change", 15, {F, F, T, F, F, F, F, F, F, F}, {T, F, T, T, T, T, T, T, F, F}},
      {"a screen that stopped: ten more at 30 a second",
       30,
       {T, T, F, F, F, F, F, F, F, F, F, F, F, F},
       {T, T, T, T, T, T, T, T, T, T, T, T, F, F}},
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
