/*
 * Drives a VoiceStrip with made-up mouse events and through its accessibility interface, then
 * checks which line it reports. SetUp gives each test a fresh strip with the same three marks, and
 * the jump callback appends to `jumped`, which the tests compare with the lines they expect.
 * Events are sent, not posted, so the strip has handled them by the next statement.
 */
#include "app/Record/Naming/VoiceStrip.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QMouseEvent>
#include <QTest>

#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

class VoiceStripTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    strip = std::make_unique<VoiceStrip>(english(), Appearance{});
    strip->resize(VoiceStrip::stripWidth, 105);  // usable 100 points: one point a second below
    strip->jump = [this](std::int64_t line) { jumped.push_back(line); };
    // marks at 12.5 (unnamed), 22.5 (a guess) and 52.5 (unnamed)
    strip->setPlaces(
        {place(4, 10, VoiceState{VoiceState::Unnamed{}}), place(9, 20, VoiceState{VoiceState::Suggested{"Ann", 3}}),
         place(15, 50, VoiceState{VoiceState::Unnamed{}})},
        100);
    strip->show();
  }
  void TearDown() override {
    strip.reset();  // before the application goes
    WidgetTest::TearDown();
  }
  // The id is derived from the line number, so the same line gives the same id again and the three
  // marks get different ones.
  static StripPlace place(std::int64_t line, double start, VoiceState state) {
    return {line, start, base::UUID::nameBased(base::UUID{}, std::to_string(line)), SpeakerLabel{}, state};
  }
  void press(double y) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, y), strip->mapToGlobal(QPointF(5, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip.get(), &event);
  }
  void move(double y) {
    QMouseEvent event(QEvent::MouseMove, QPointF(5, y), strip->mapToGlobal(QPointF(5, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(strip.get(), &event);
  }

  std::unique_ptr<VoiceStrip> strip;
  std::vector<std::int64_t> jumped;
};

TEST_F(VoiceStripTest, AClickJumpsToTheNearestMarkWithinFivePoints) {
  struct Case {
    double y;
    std::optional<std::int64_t> line;
  };
  // A mark sits at 2.5 plus its start. 17.5 is 5 from both 12.5 and 22.5 and goes to the earlier
  // mark; 17.6 is 5.1 and 4.9 away, so the later one wins. 57.5 is exactly 5 from 52.5 and still
  // counts; 58.5 is 6 away and jumps nowhere.
  const std::vector<Case> cases{{12.5, 4}, {17.5, 4}, {17.6, 9}, {57.5, 15}, {58.5, std::nullopt}, {90, std::nullopt}};
  for (const auto& c : cases) {
    jumped.clear();
    press(c.y);
    EXPECT_EQ(jumped, c.line ? std::vector<std::int64_t>{*c.line} : std::vector<std::int64_t>{}) << c.y;
  }
}

TEST_F(VoiceStripTest, HoverPicksAMarkAndLeavingDropsIt) {
  move(21);
  EXPECT_EQ(strip->hovered(), std::optional<std::int64_t>(9));
  WidgetTest::writeScreenshot(strip->grab().toImage().scaled(60, 630), "voice-strip");
  move(80);
  EXPECT_EQ(strip->hovered(), std::nullopt);
  // Half a point from the mark at 52.5, so the leave event has a hover to drop.
  move(52);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(strip.get(), &leave);
  EXPECT_EQ(strip->hovered(), std::nullopt);
}

TEST_F(VoiceStripTest, ScreenReadersGetOneElementPerMarkThatJumps) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(strip.get());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Name), "Speaker lanes, 3 voices");
  ASSERT_EQ(face->childCount(), 3);
  QAccessibleInterface* second = face->child(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->role(), QAccessible::Button);
  // The name gives the start in the recording, 20 seconds, not the mark's height of 22.5.
  EXPECT_TRUE(second->text(QAccessible::Name).contains("0:20")) << second->text(QAccessible::Name).toStdString();
  auto* actions = second->actionInterface();
  ASSERT_NE(actions, nullptr);
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(jumped, std::vector<std::int64_t>{9});

  strip->setPlaces({place(4, 10, VoiceState{VoiceState::Unnamed{}})}, 100);
  EXPECT_EQ(face->childCount(), 1) << "the marks follow the places";
}

}  // namespace
}  // namespace tallowmere::app::testing
