#include <gtest/gtest.h>

#include "app/Shell/Placement.hpp"

namespace {

using namespace tallowmere::app;

// Two screens side by side, the left one with a 30 px bar at the top, the right one with a 40 px
// bar at the bottom.
const std::vector<Placement::Screen> twoScreens{{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
                                                {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)}};

TEST(Placement, ThePanelHangsUnderAnItemAtTheTopAndStandsOverOneAtTheBottomAlwaysOnTheItemsScreen) {
  struct Case {
    const char* name;
    QRect item;
    QPoint origin;
  };
  const QSize panel(360, 400);
  const Case cases[] = {
      {"under an item in the top bar", QRect(1000, 4, 22, 22), QPoint(830, 30)},
      {"pushed left at the right edge", QRect(1900, 4, 22, 22), QPoint(1560, 30)},
      {"pushed right at the left edge", QRect(2, 4, 22, 22), QPoint(0, 30)},
      {"over an item in a bottom bar", QRect(3000, 990, 22, 22), QPoint(2830, 584)},
      {"a bare point from the pointer", QRect(QPoint(2500, 995), QSize(0, 0)), QPoint(2320, 584)},
      {"an item off every screen comes to the nearest", QRect(-300, -300, 22, 22), QPoint(0, 30)},
  };
  for (const auto& c : cases) EXPECT_EQ(Placement::panelOrigin(panel, c.item, twoScreens), c.origin) << c.name;
}

TEST(Placement, TheTermsWindowStandsLeftOfThePanelTopsLevelButNeverOffScreen) {
  struct Case {
    const char* name;
    QRect panel;
    QPoint origin;
  };
  const QSize window(480, 300);
  const Case cases[] = {
      {"beside the panel", QRect(1000, 100, 360, 400), QPoint(508, 100)},
      {"the panel near the left edge: clamped in", QRect(200, 100, 360, 400), QPoint(0, 100)},
      {"on the right screen near its bottom", QRect(2400, 800, 360, 150), QPoint(1908 + 12, 684)},
  };
  for (const auto& c : cases) EXPECT_EQ(Placement::besidePanel(window, c.panel, twoScreens), c.origin) << c.name;
}

TEST(Placement, AWindowLargerThanTheScreenKeepsItsCornerOnIt) {
  EXPECT_EQ(Placement::clampedInto(QRect(-50, -50, 3000, 2000), QRect(0, 30, 1920, 1050)), QPoint(0, 30));
  EXPECT_EQ(Placement::screenOf(QPoint(10, 10), {}), std::nullopt);
}

}  // namespace
