#include <QTest>

#include "app/Record/Strip/TranscriptStripView.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"

namespace tallowmere::app::testing {
namespace {

class TranscriptStripBehaviour : public RecordViewTest {
 protected:
  void SetUp() override {
    RecordViewTest::SetUp();
    addRecord(1, "Weekly sync", meeting());
    model->select(recordID(1));
    show(1000, 720);
  }
  TranscriptStripView& strip() { return view->strip(); }
  QPoint atTime(double seconds) {
    const QRectF track = strip().track();
    return QPointF(track.left() + track.width() * seconds / 300, track.center().y()).toPoint();
  }
};

TEST_F(TranscriptStripBehaviour, ShowsALaneForEachVoiceWithItsStretches) {
  ASSERT_TRUE(strip().isVisible());
  const auto& lanes = strip().lanes();
  ASSERT_EQ(lanes.size(), 3u);
  EXPECT_EQ(lanes[0].name, "Speaker 2") << "in the order the voices first speak";
  EXPECT_EQ(lanes[1].name, "Me");
  EXPECT_EQ(lanes[0].marks.front(), (SecondsRange{0, 6})) << "the model's lane spans: one per segment";
  EXPECT_FALSE(view->rowStrip().isVisible()) << "the row's strip gives way to the full one";
  writeScreenshot(view->grab().toImage(), "record-view-lanes");

  model->selectedVoice.set(fixtures::voice(3));
  settle();
  EXPECT_TRUE(strip().lanes()[2].selected);
  EXPECT_TRUE(strip().lanes()[0].dimmed);

  model->setLanesExpanded(false);
  settle();
  EXPECT_FALSE(strip().isVisible());
  EXPECT_TRUE(view->rowStrip().isVisible());
}

TEST_F(TranscriptStripBehaviour, APressOrDragOverTheLanesScrubsAndSeeks) {
  auto& player = app->fixturePlayer;
  QTest::mouseClick(&strip(), Qt::LeftButton, {}, atTime(150));
  EXPECT_NEAR(player.position(), 150, 1);

  QTest::mouseClick(&strip(), Qt::LeftButton, {}, QPoint(2, atTime(0).y()));
  EXPECT_NEAR(player.position(), 150, 1) << "a press in the names does nothing";

  model->togglePlayback();
  QTest::mousePress(&strip(), Qt::LeftButton, {}, atTime(30));
  EXPECT_FALSE(player.isPlaying()) << "a drag pauses the sound";
  QTest::mouseMove(&strip(), atTime(60));
  QTest::mouseRelease(&strip(), Qt::LeftButton, {}, QPoint(strip().width() + 50, atTime(0).y()));
  EXPECT_EQ(player.position(), 300) << "past the end stays at the end";
  EXPECT_TRUE(player.isPlaying()) << "and plays on after the drag";
  EXPECT_GE(player.scrubs.size(), 2u);
}

TEST_F(TranscriptStripBehaviour, KeysStepThroughTheRecord) {
  struct Case {
    const char* name;
    double from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double to;
  };
  const Case cases[] = {
      {"right: five seconds on", 20, Qt::Key_Right, {}, 25},
      {"left at two seconds: the start", 2, Qt::Key_Left, {}, 0},
      {"right near the end: the end", 297, Qt::Key_Right, {}, 300},
      {"option right: the next turn", 14, Qt::Key_Right, Qt::AltModifier, 21},
      {"option left: the turn before", 14, Qt::Key_Left, Qt::AltModifier, 13},
      {"home", 120, Qt::Key_Home, {}, 0},
      {"end", 120, Qt::Key_End, {}, 300},
  };
  for (const auto& c : cases) {
    app->fixturePlayer.seek(c.from);
    model->following.set(false);
    QTest::keyClick(&strip(), c.key, c.modifiers);
    EXPECT_EQ(app->fixturePlayer.position(), c.to) << c.name;
    EXPECT_TRUE(model->following.get()) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
