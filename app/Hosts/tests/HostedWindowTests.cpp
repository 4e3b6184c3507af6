/*
 * Drives one HostedWindow through three showings and checks its place, its content's width and
 * lifetime, and its closed event. The steps build on each other: the window pointer taken at the
 * first showing is compared after a close and again while the window is open.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include "app/Hosts/HostedWindow.hpp"
#include "app/Shell/tests/QtApplication.hpp"

namespace {

using tallowmere::app::HostedWindow;
using namespace tallowmere::app::testing;

// The minimum height of 120 gives the window a height that doesn't hang on the font; the width is
// left to the window.
QLabel* content(const char* words) {
  auto* label = new QLabel(words);
  label->setTextFormat(Qt::PlainText);
  label->setMinimumHeight(120);
  return label;
}

TEST(HostedWindow, OneWindowCentredOnItsFirstShowingKeepsItsPlaceAndTakesNewContentAtItsWidth) {
  qtApplication();
  HostedWindow about("About Tallowmere", "about.window", 300);
  int closes = 0;
  auto heardClosed = about.closed.listen([&] { ++closes; });
  EXPECT_EQ(about.window(), nullptr) << "no window before the first showing";

  // A QPointer turns null when its label is destroyed, which is how the test later sees that the
  // old content is gone.
  QPointer<QLabel> first = content("first");
  about.show(first);
  auto* window = about.window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "About Tallowmere");
  EXPECT_EQ(window->objectName(), "about.window");
  EXPECT_EQ(first->width(), 300);
  // Whole-pixel rounding can shift either centre, so a summed x and y distance of up to 2 still
  // counts as centred.
  const auto area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window->geometry().center() - area.center()).manhattanLength(), 2) << "centred the first time";
  writeScreenshot(*window, "hosted-window");

  // Moved well off the centre, so that a window centred anew could not pass for one that kept its
  // place.
  window->move(area.topLeft() + QPoint(20, 30));
  const auto leftAt = window->pos();
  window->close();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(window->isVisible());

  QPointer<QLabel> second = content("second");
  about.show(second);
  EXPECT_EQ(about.window(), window) << "the same window again";
  EXPECT_EQ(window->pos(), leftAt) << "where the person left it";
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(first.isNull()) << "the old content went";
  EXPECT_EQ(second->width(), 300);

  about.show(content("third"));
  EXPECT_EQ(window->pos(), leftAt) << "showing an open window again does not move it";
  EXPECT_TRUE(second.isNull());
  window->close();
  EXPECT_EQ(closes, 2);
}

}  // namespace
