/*
 * Checks both halves of retireWidget: the widget leaves its layout and window during the call,
 * while its deletion waits for a deferred delete event.
 */
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "app/UI/RetireWidget.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app {
namespace {

using RetireWidgetTest = testing::WidgetTest;

TEST_F(RetireWidgetTest, ARetiredWidgetLeavesItsWindowAtOnceAndIsDeletedAfterTheTurn) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  // The pointer turns null when the widget is deleted, so the test can ask about it without
  // touching freed memory.
  QPointer<QWidget> old = new QWidget(&window);
  auto* button = new QWidget(old);
  button->setObjectName("old.button");
  column->addWidget(old);
  window.show();

  retireWidget(*old, column);
  EXPECT_EQ(column->count(), 0) << "out of the layout";
  ASSERT_FALSE(old.isNull()) << "alive until the event under way is over";
  EXPECT_FALSE(old->isVisible());
  EXPECT_EQ(old->parentWidget(), nullptr);
  EXPECT_EQ(window.findChild<QWidget*>("old.button"), nullptr) << "nothing finds its controls any more";

  // No event loop runs here, so the posted deletion is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
}

}  // namespace
}  // namespace tallowmere::app
