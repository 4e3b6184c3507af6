/*
 * Tests the ticker with a clock the test moves by hand, so no test waits for real time. offset()
 * follows from that clock and not from painted frames, so it can be read right after each step;
 * whether the frame timer runs is checked separately through moving().
 */
#include <QEnterEvent>
#include <QFontMetrics>

#include "app/Panel/ScrollingLine.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app {
namespace {

class ScrollingLineTest : public testing::WidgetTest {
 protected:
  // A line 100 wide showing `text`, on the test's clock.
  std::unique_ptr<ScrollingLine> line(const QString& text) {
    // Reads now_ at each call, so a later change to it is seen at once. The lambda points to the
    // fixture, which outlives the lines the tests hold.
    auto made = std::make_unique<ScrollingLine>([this] { return now_; });
    made->setText(text);
    made->resize(100, 20);
    made->show();
    return made;
  }
  static QString longText() { return QString("A meeting title far too long for the narrow panel line"); }
  void hover(ScrollingLine& target, bool in) {
    if (in) {
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QApplication::sendEvent(&target, &enter);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(&target, &leave);
    }
  }
  double now_ = 100;
};

TEST_F(ScrollingLineTest, ATextThatFitsStandsStillWithoutATooltip) {
  auto still = line("Standup");
  EXPECT_FALSE(still->scrolls());
  EXPECT_FALSE(still->moving()) << "no timer runs for a line that fits";
  now_ += 5;
  EXPECT_EQ(still->offset(), 0);
  EXPECT_TRUE(still->toolTip().isEmpty());
}

TEST_F(ScrollingLineTest, ALongTextPausesAtItsBeginningThenMovesAtThirtyPointsASecond) {
  auto ticker = line(longText());
  ASSERT_TRUE(ticker->scrolls());
  EXPECT_TRUE(ticker->moving());
  EXPECT_EQ(ticker->toolTip(), longText());
  const double cycle = QFontMetrics(ticker->font()).horizontalAdvance(longText()) + ScrollingLine::gap;
  const double period = cycle / ScrollingLine::speed + ScrollingLine::pause;
  struct Case {
    double after;
    double offset;
  };
  // At 4.5 s the pause has taken 2 s, and 2.5 s at 30 points make 75. A millisecond before the
  // period ends, the text is 0.03 short of a full cycle; a second after it, the next pause holds
  // it at 0.
  for (const auto& c : std::vector<Case>{
           {0, 0}, {1.9, 0}, {2, 0}, {3, 30}, {4.5, 75}, {period - 0.001, cycle - 0.03}, {period + 1, 0}}) {
    now_ = 100 + c.after;
    EXPECT_NEAR(ticker->offset(), c.offset, 1e-6) << "after " << c.after << " s";
  }
}

TEST_F(ScrollingLineTest, HoveringHoldsTheBeginningAndLeavingStartsANewCycle) {
  auto ticker = line(longText());
  now_ += 4;
  ASSERT_GT(ticker->offset(), 0);
  hover(*ticker, true);
  EXPECT_EQ(ticker->offset(), 0);
  EXPECT_FALSE(ticker->moving()) << "the timer stops while hovered";
  now_ += 10;
  hover(*ticker, false);
  EXPECT_TRUE(ticker->moving());
  now_ += 1;
  EXPECT_EQ(ticker->offset(), 0) << "a new cycle begins with its pause";
}

TEST_F(ScrollingLineTest, ANewTextOrRestartBeginsAgainAndReducedMotionStandsStill) {
  auto ticker = line(longText());
  // Four seconds in, the line would stand at (4 - 2) * 30 = 60 points, so each 0 below shows a
  // real reset or standstill.
  now_ += 4;
  ticker->setRestart(1);
  EXPECT_EQ(ticker->offset(), 0);
  now_ += 4;
  ticker->setText(longText() + " and more");
  EXPECT_EQ(ticker->offset(), 0);
  ticker->setReduceMotion(true);
  now_ += 4;
  EXPECT_EQ(ticker->offset(), 0);
  EXPECT_FALSE(ticker->moving());
  EXPECT_EQ(ticker->toolTip(), longText() + " and more") << "the tooltip carries the whole text";
  writeScreenshot(ticker->grab().toImage(), "scrolling-line-still");
}

}  // namespace
}  // namespace tallowmere::app
