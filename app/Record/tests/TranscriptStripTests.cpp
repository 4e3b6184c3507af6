#include <QTest>
#include <map>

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

TEST_F(TranscriptStripBehaviour, ShowsALaneForEachSpeakerWithItsStretchesAndColour) {
  ASSERT_TRUE(strip().isVisible());
  EXPECT_FALSE(view->rowStrip().isVisible()) << "the row's strip gives way to the full one";
  // Two voices named alike are one speaker; the one left unnamed has no colour of its own.
  model->nameSpeaker(fixtures::voice(2), "Dana Whitfield", NamingMethod::typed, std::nullopt, false);
  model->nameSpeaker(fixtures::voice(3), "Dana Whitfield", NamingMethod::typed, std::nullopt, false);
  settle();
  ASSERT_EQ(strip().lanes().size(), 2u);
  const auto& dana = strip().lanes()[0].name == "Dana Whitfield" ? strip().lanes()[0] : strip().lanes()[1];
  const auto& me = strip().lanes()[0].name == "Me" ? strip().lanes()[0] : strip().lanes()[1];
  EXPECT_EQ(dana.place, 0) << "the speaker heard longest has the first colour";
  EXPECT_EQ(me.place, 1);
  EXPECT_EQ(dana.marks, (std::vector<SecondsRange>{{0, 6}, {6, 12}, {31, 40}, {96, 120}, {21, 30}, {81, 95}}))
      << "each voice's stretches in turn";
  writeScreenshot(view->grab().toImage(), "record-view-lanes");

  model->selectedVoice.set(fixtures::voice(3));
  settle();
  for (const auto& lane : strip().lanes()) {
    EXPECT_EQ(lane.selected, lane.name == "Dana Whitfield") << lane.name << ": a voice of the speaker is selected";
    EXPECT_EQ(lane.dimmed, lane.name != "Dana Whitfield") << lane.name;
  }

  model->setLanesExpanded(false);
  settle();
  EXPECT_FALSE(strip().isVisible());
  EXPECT_TRUE(view->rowStrip().isVisible());
}

TEST_F(TranscriptStripBehaviour, AnUnnamedSpeakerHasNoColourPlace) {
  std::map<std::string, std::optional<std::int64_t>> places;
  for (const auto& lane : strip().lanes()) places[lane.name] = lane.place;
  EXPECT_EQ(places, (std::map<std::string, std::optional<std::int64_t>>{
                        {"Me", 0}, {"Speaker 2", std::nullopt}, {"Speaker 3", std::nullopt}}));
}

TEST_F(TranscriptStripBehaviour, TheAxisWordsStandClearOfTheLanesAndTheOutlines) {
  ASSERT_EQ(strip().gaps().size(), 1u);
  const QRectF outline = strip().gapOutline(strip().gaps().front());
  // The outline's line is a point wide, centred on the rectangle's edge.
  const QRectF outlineInk = outline.adjusted(-0.5, -0.5, 0.5, 0.5);
  EXPECT_LT(outlineInk.top(), strip().track().top()) << "the outline reaches above the lanes";
  EXPECT_GT(outlineInk.bottom(), strip().track().bottom()) << "and below them";
  const auto words = strip().axisWords();
  const auto notTranscribed = std::find_if(words.begin(), words.end(),
                                           [](const auto& label) { return label.words == "Not transcribed yet"; });
  ASSERT_NE(notTranscribed, words.end());
  EXPECT_NEAR(notTranscribed->ink.left(), outline.left(), 3) << "the words stand under their stretch";
  for (const auto& label : words) {
    EXPECT_FALSE(label.ink.intersects(outlineInk)) << label.words.toStdString() << " touches the outline";
    EXPECT_GT(label.ink.top(), strip().track().bottom() + 1) << label.words.toStdString();
    EXPECT_LE(label.ink.bottom(), strip().height()) << label.words.toStdString() << " is cut at the bottom";
  }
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

TEST_F(TranscriptStripBehaviour, TheFocusRingShowsWhenTheKeyboardBroughtTheFocusNotThePointer) {
  struct Case {
    const char* name;
    std::function<void()> focus;
    bool ring;
  };
  const Case cases[] = {
      {"tab", [&] { strip().setFocus(Qt::TabFocusReason); }, true},
      {"a press over the lanes", [&] { QTest::mouseClick(&strip(), Qt::LeftButton, {}, atTime(40)); }, false},
  };
  view->activateWindow();
  for (const auto& c : cases) {
    view->setFocus();
    c.focus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(strip().hasFocus()) << c.name;
    EXPECT_EQ(strip().showsFocusRing(), c.ring) << c.name;
  }
  view->setFocus();
  EXPECT_FALSE(strip().showsFocusRing()) << "no focus, no ring";
}

}  // namespace
}  // namespace tallowmere::app::testing
