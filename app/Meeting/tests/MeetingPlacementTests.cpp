/*
 * Checks window placement on a fixed desk of two screens, using tables of named cases. The first
 * test covers where a window opens, given a remembered point, the tray's display and the reading
 * direction; the second covers how an existing frame is brought back on screen. Expected points
 * are mostly written as sums, so that screen edge, margin and window size stay readable.
 */
#include <gtest/gtest.h>

#include "app/Meeting/MeetingPlacement.hpp"

namespace tallowmere::app {
namespace {

namespace P = MeetingPlacement;

// Two screens side by side: a 1920×1080 one with a top bar of 32, and a smaller 1280×1024 one to
// its right without bars; the status item is on the second (display 9).
const std::vector<ScreenArea> desk = {{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048), 7},
                                      {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), 9}};
// The 380 and 500 in the first table's expected points are this size.
const QSize frame(380, 500);

TEST(MeetingPlacement, TheWindowComesUpWhereItWasLeftElseInTheStatusItemScreensCorner) {
  struct Case {
    const char* name;
    std::optional<QPoint> remembered;
    std::optional<std::uint32_t> trayDisplay;
    bool rightToLeft;
    std::optional<QPoint> origin;
  };
  // The corner cases keep a margin of 16: on the second screen x is 1920 + 1280 - 16 - 380 = 2804
  // and y is 1024 - 16 - 500 = 508. A remembered point that is pulled in goes right to the edge,
  // without that margin.
  const std::vector<Case> cases = {
      {"remembered on the second screen", QPoint(2000, 100), 9, false, QPoint(2000, 100)},
      {"30 outside the first screen's free area still counts, pulled in whole", QPoint(-30, 40), 9, false,
       QPoint(0, 40)},
      {"30 above the top bar: the title bar comes back on screen", QPoint(500, 2), 9, false, QPoint(500, 32)},
      {"50 outside every screen does not count", QPoint(-50, 400), 9, false,
       QPoint(1920 + 1280 - 16 - 380, 1024 - 16 - 500)},
      {"nothing remembered: the tray's screen, bottom right", std::nullopt, 9, false,
       QPoint(1920 + 1280 - 16 - 380, 1024 - 16 - 500)},
      {"right to left: bottom left", std::nullopt, 9, true, QPoint(1920 + 16, 1024 - 16 - 500)},
      {"an unknown tray screen: the primary", std::nullopt, 4, false, QPoint(1920 - 16 - 380, 1080 - 16 - 500)},
      {"no tray screen known: the primary", std::nullopt, std::nullopt, false,
       QPoint(1920 - 16 - 380, 1080 - 16 - 500)},
      {"remembered at the far bottom right of the small screen", QPoint(3190, 1020), 9, false,
       QPoint(3200 - 380, 1024 - 500)},
  };
  // The first screen is passed as the primary one, so the cases with display 4 or no display
  // expect its corner.
  for (const auto& c : cases)
    EXPECT_EQ(P::origin(frame, c.remembered, desk, desk.front(), c.trayDisplay, c.rightToLeft), c.origin) << c.name;
  EXPECT_EQ(P::origin(frame, std::nullopt, {}, std::nullopt, std::nullopt, false), std::nullopt)
      << "no screen at all: the caller centres";
}

TEST(MeetingPlacement, AGrownOrMovedWindowStaysOnItsScreenWithItsTitleBarVisible) {
  struct Case {
    const char* name;
    QRect frame;
    QPoint kept;
  };
  // The screen is the one holding most of the frame: from x 1800, a width of 380 has 120 on the
  // first screen and 260 on the second, so it moves to 1920. Where a frame is too large for the
  // free area, the top and left edges win: 1200 does not fit into 1048, so y becomes 32 and the
  // bottom hangs over.
  const std::vector<Case> cases = {
      {"inside stays", QRect(100, 100, 380, 500), QPoint(100, 100)},
      {"grown past the bottom is pushed up", QRect(100, 700, 380, 500), QPoint(100, 1080 - 500)},
      {"past the right edge of the second screen", QRect(3000, 100, 380, 500), QPoint(3200 - 380, 100)},
      {"taller than the free area keeps its top (the title bar) on screen", QRect(100, 300, 380, 1200),
       QPoint(100, 32)},
      {"above the top bar comes down under it", QRect(600, 0, 380, 500), QPoint(600, 32)},
      {"wider than the small screen keeps its left edge", QRect(1900, 10, 1400, 300), QPoint(1920, 10)},
      {"mostly on the second screen belongs to it", QRect(1800, -40, 380, 500), QPoint(1920, 0)},
  };
  // The case name is printed on failure, as the loop alone would not tell which row it was.
  for (const auto& c : cases) EXPECT_EQ(P::keptOnScreen(c.frame, desk), c.kept) << c.name;
}

}  // namespace
}  // namespace tallowmere::app
