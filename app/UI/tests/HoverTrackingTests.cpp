#include <QCursor>
#include <QEnterEvent>
#include <QPaintEvent>
#include <vector>

#include "app/UI/HoverTracking.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app {
namespace {

// Records what it saw each time the hover changed, and each repaint it was asked for afterwards.
class HoverProbe : public HoverTracking<QWidget> {
 public:
  using HoverTracking::HoverTracking;
  std::vector<bool> seen;
  int paintsAfterLastChange = 0;

 protected:
  void hoverChanged() override {
    seen.push_back(hovering());
    paintsAfterLastChange = 0;
  }
  void paintEvent(QPaintEvent*) override { ++paintsAfterLastChange; }
};

class HoverTrackingTest : public testing::WidgetTest {
 protected:
  static void enter(QWidget& widget) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&widget, &event);
  }
  static void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
  }
};

TEST_F(HoverTrackingTest, EnteringAndLeavingFlipTheStateTellTheWidgetAndRepaintIt) {
  HoverProbe probe;
  probe.resize(120, 24);
  // Shown clear of wherever an earlier test left the pointer, so only the events sent here hover it.
  probe.move(QCursor::pos().x() > 300 ? QPoint(0, 0) : QPoint(400, 400));
  probe.show();
  // The first picture is drawn before the pointer comes, so a later one is the hover's.
  ASSERT_TRUE(waitFor([&] { return probe.paintsAfterLastChange > 0; }));
  EXPECT_FALSE(probe.hovering()) << "a new widget has no pointer over it";

  enter(probe);
  EXPECT_TRUE(probe.hovering());
  EXPECT_EQ(probe.seen, std::vector<bool>{true}) << "the widget hears of the change with the new state in place";
  EXPECT_TRUE(waitFor([&] { return probe.paintsAfterLastChange > 0; })) << "entering repaints";

  leave(probe);
  EXPECT_FALSE(probe.hovering());
  EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(waitFor([&] { return probe.paintsAfterLastChange > 0; })) << "leaving repaints";
}

}  // namespace
}  // namespace tallowmere::app
