/*
 * Drives the strip of lanes inside a whole record view and checks what it draws, what the pointer
 * and the keys do to the player, and what screen readers are told. Both fixtures show the same
 * 300-second record at 1000 by 720. A test changes the model or the fixture player, calls settle
 * where the view has to catch up, and then reads the strip's geometry, its accessible tree or a
 * grabbed picture. StripForScreenReaders adds to the first fixture ways to reach the accessible
 * group and its slider.
 */
#include <QAccessible>
#include <QFontMetricsF>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/Record/Strip/LanesTrack.hpp"
#include "app/Record/Strip/StripGeometry.hpp"
#include "app/Record/Strip/TranscriptStripView.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Naming/NamingUsageEvents.hpp"

namespace tallowmere::app::testing {
namespace {

class TranscriptStripBehaviour : public RecordViewTest {
 protected:
  void SetUp() override {
    RecordViewTest::SetUp();
    showWeeklySync(1000, 720);
  }
  TranscriptStripView& strip() { return view->strip(); }
  // Where a moment lies on the strip, at mid-height of the lanes; 300 is the record's length in
  // seconds, so 150 is the middle of the track. Rounding to whole pixels shifts the time a little,
  // which is why positions sought with the pointer are compared within a second.
  QPoint atTime(double seconds) {
    const QRectF track = strip().track();
    return QPointF(track.left() + track.width() * seconds / 300, track.center().y()).toPoint();
  }
};

TEST_F(TranscriptStripBehaviour, ShowsALaneForEachSpeakerWithItsStretchesAndColour) {
  ASSERT_TRUE(strip().isVisible());
  EXPECT_FALSE(partsOf(*view).rowStrip().isVisible()) << "the row's strip gives way to the full one";
  // Two voices named alike are one speaker; the one left unnamed has no colour of its own.
  model->naming().nameSpeaker(fixtures::voice(2), "Dana Whitfield", NamingMethod::typed, std::nullopt, false);
  model->naming().nameSpeaker(fixtures::voice(3), "Dana Whitfield", NamingMethod::typed, std::nullopt, false);
  settle();
  ASSERT_EQ(strip().lanes().size(), 2u);
  // Looks the lanes up by name, so the test does not depend on their order.
  const auto& dana = strip().lanes()[0].name == "Dana Whitfield" ? strip().lanes()[0] : strip().lanes()[1];
  const auto& me = strip().lanes()[0].name == "Me" ? strip().lanes()[0] : strip().lanes()[1];
  EXPECT_EQ(dana.place, 0) << "the speaker heard longest has the first colour";
  EXPECT_EQ(me.place, 1);
  // Voice 2's four stretches come first and voice 3's two after them, so the list is not sorted by
  // time. 0 to 6 and 6 to 12 touch but stay two stretches.
  EXPECT_EQ(dana.marks, (std::vector<SecondsRange>{{0, 6}, {6, 12}, {31, 40}, {96, 120}, {21, 30}, {81, 95}}))
      << "each voice's stretches in turn";
  writeScreenshot(view->grab().toImage(), "record-view-lanes");

  // Only voice 3 is selected, yet the whole lane answers, since voice 2 shares its name.
  model->naming().selectedVoice.set(fixtures::voice(3));
  settle();
  for (const auto& lane : strip().lanes()) {
    EXPECT_EQ(lane.selected, lane.name == "Dana Whitfield") << lane.name << ": a voice of the speaker is selected";
    EXPECT_EQ(lane.dimmed, lane.name != "Dana Whitfield") << lane.name;
  }

  model->lines().setLanesExpanded(false);
  settle();
  EXPECT_FALSE(strip().isVisible());
  EXPECT_TRUE(partsOf(*view).rowStrip().isVisible());
}

TEST_F(TranscriptStripBehaviour, AnUnnamedSpeakerHasNoColourPlace) {
  std::map<std::string, std::optional<std::int64_t>> places;
  for (const auto& lane : strip().lanes()) places[lane.name] = lane.place;
  // Places are counted among the named speakers only. Me has 0 here but 1 in the test above, where
  // a named speaker was heard longer; the unnamed ones take up no place in between.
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
  const auto notTranscribed =
      std::find_if(words.begin(), words.end(), [](const auto& label) { return label.words == "Not transcribed yet"; });
  ASSERT_NE(notTranscribed, words.end());
  EXPECT_NEAR(notTranscribed->ink.left(), outline.left(), 3) << "the words stand under their stretch";
  // The rule holds for each label on the axis and not just the gap's: its ink misses the outline,
  // starts more than a point below the lanes and ends within the widget's height.
  for (const auto& label : words) {
    EXPECT_FALSE(label.ink.intersects(outlineInk)) << label.words.toStdString() << " touches the outline";
    EXPECT_GT(label.ink.top(), strip().track().bottom() + 1) << label.words.toStdString();
    EXPECT_LE(label.ink.bottom(), strip().height()) << label.words.toStdString() << " is cut at the bottom";
  }
}

// The playhead's time stands above the lanes, clear of their edge and of the outline of a stretch
// not transcribed, wherever the playhead is.
TEST_F(TranscriptStripBehaviour, ThePlayheadsTimeStandsClearOfTheLanes) {
  const QRectF outline = strip().gapOutline(strip().gaps().front()).adjusted(-0.5, -0.5, 0.5, 0.5);
  // Both ends and a place between them. At 0 and 300 a badge centred on the playhead would stick
  // out, so it has to be held within the track, give or take a point.
  for (double at : {0.0, 155.0, 300.0}) {
    app->fixturePlayer.beat(at);
    settle();
    const QRectF badge = strip().badge();
    EXPECT_GE(badge.top(), 0) << at;
    EXPECT_LE(badge.bottom() + 2, strip().track().top()) << at << ": two points at least above the lanes";
    EXPECT_FALSE(badge.intersects(outline)) << at;
    EXPECT_GE(badge.left(), strip().track().left() - 1) << at;
    EXPECT_LE(badge.right(), strip().track().right() + 1) << at;
  }
  writeScreenshot(strip().grab().toImage(), "record-view-strip-badge");
}

TEST_F(TranscriptStripBehaviour, APressOrDragOverTheLanesScrubsAndSeeks) {
  auto& player = app->fixturePlayer;
  QTest::mouseClick(&strip(), Qt::LeftButton, {}, atTime(150));
  EXPECT_NEAR(player.position(), 150, 1);

  // x 2 lies in the name column, left of the track, so the position from the click before must
  // stand.
  QTest::mouseClick(&strip(), Qt::LeftButton, {}, QPoint(2, atTime(0).y()));
  EXPECT_NEAR(player.position(), 150, 1) << "a press in the names does nothing";

  // Playback has to be running for the press to have something to pause and the release something
  // to resume.
  model->lines().togglePlayback();
  QTest::mousePress(&strip(), Qt::LeftButton, {}, atTime(30));
  EXPECT_FALSE(player.isPlaying()) << "a drag pauses the sound";
  QTest::mouseMove(&strip(), atTime(60));
  // The release lies 50 pixels past the widget's right edge, so the time is held to 300 and not
  // extrapolated.
  QTest::mouseRelease(&strip(), Qt::LeftButton, {}, QPoint(strip().width() + 50, atTime(0).y()));
  EXPECT_EQ(player.position(), 300) << "past the end stays at the end";
  EXPECT_TRUE(player.isPlaying()) << "and plays on after the drag";
  // The player hears of the drag along the way, not just once at its end.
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
  // A plain arrow steps five seconds, held to 0 and 300. With option it goes to a turn's start
  // instead: from 14 that is 21 ahead and 13 behind, the latter only one second away.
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
    // Switched off before each key, or a true left over from the key before would hide one that
    // fails to turn following on.
    model->lines().following.set(false);
    QTest::keyClick(&strip(), c.key, c.modifiers);
    EXPECT_EQ(app->fixturePlayer.position(), c.to) << c.name;
    EXPECT_TRUE(model->lines().following.get()) << c.name;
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
  // A widget holds the keyboard focus only in the active window, and the loop asserts hasFocus.
  view->activateWindow();
  for (const auto& c : cases) {
    // Takes the focus away from the strip, so that each case starts without it and the reason for
    // the next focus change is the one under test.
    view->setFocus();
    c.focus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(strip().hasFocus()) << c.name;
    EXPECT_EQ(strip().showsFocusRing(), c.ring) << c.name;
  }
  view->setFocus();
  EXPECT_FALSE(strip().showsFocusRing()) << "no focus, no ring";
}

TEST_F(TranscriptStripBehaviour, WithIncreasedContrastEveryBarHasAnEdge) {
  struct Case {
    const char* name;
    Appearance appearance;
    bool edged;
  };
  const Case cases[] = {
      {"light", {false, false}, false},
      {"dark", {true, false}, false},
      {"light, increased contrast", {false, true}, true},
      {"dark, increased contrast", {true, true}, true},
  };
  // Speaker 2's stretch from 96 to 120 seconds: a bar wide enough to hold an edge and an inside.
  const auto& lane = strip().lanes().front();
  ASSERT_EQ(lane.name, "Speaker 2");
  const double top = strip().track().top();
  for (const auto& c : cases) {
    view->setAppearance(c.appearance);
    settle();
    const QImage picture = strip().grab().toImage();
    const QRectF track = strip().track();
    // Of 300 seconds, 96 to 120 starts at 0.32 of the track's width and covers 0.08 of it. The
    // pixels below are addressed in widget points, which match the picture's pixels at a device
    // pixel ratio of 1.
    const auto bar = StripGeometry::bar({96, 120}, 300, track.width(), 2);
    // Rounded up to the first whole pixel inside the bar. The pixel before it may be only partly
    // covered and would blend with the background, which would look like an edge in the plain
    // cases too.
    const int left = static_cast<int>(std::ceil(track.left() + bar.x));
    const int y = static_cast<int>(top + TranscriptStripView::laneHeight / 2);
    const QColor inside = picture.pixelColor(static_cast<int>(track.left() + bar.x + bar.width / 2), y);
    const QColor edge = picture.pixelColor(left, y);
    EXPECT_EQ(edge != inside, c.edged) << c.name << ": " << edge.name().toStdString() << " at the edge, "
                                       << inside.name().toStdString() << " inside";
  }
}

// Screen readers read the strip as a group named by its voices and length, and its lanes area as
// the playhead's slider.
class StripForScreenReaders : public TranscriptStripBehaviour {
 protected:
  // Qt keeps the interface in its cache and frees it, so callers get a reference and delete
  // nothing.
  QAccessibleInterface& stripInterface() { return *QAccessible::queryAccessibleInterface(&strip()); }
  // Finds the slider by its role, since the group's children also hold an entry for each name and
  // their number changes with the naming. Gives null when there is none.
  QAccessibleInterface* slider() {
    QAccessibleInterface& group = stripInterface();
    for (int n = 0; n < group.childCount(); ++n)
      if (group.child(n) && group.child(n)->role() == QAccessible::Slider) return group.child(n);
    return nullptr;
  }
  // Leaves the player playing at the position. The toggle is skipped when it already plays, as it
  // would pause it; the position then comes by a beat.
  void playAt(double position) {
    if (!app->fixturePlayer.isPlaying()) {
      model->lines().togglePlayback();
      app->fixturePlayer.tell();
    }
    app->fixturePlayer.beat(position);
    settle();
  }
  // The counterpart of playAt: it toggles only a playing player, so that a second call does not
  // start the sound again, and it places the position with seek.
  void pauseAt(double position) {
    if (app->fixturePlayer.isPlaying()) {
      model->lines().togglePlayback();
      app->fixturePlayer.tell();
    }
    app->fixturePlayer.seek(position);
    settle();
  }
};

TEST_F(StripForScreenReaders, TheStripIsAGroupNamedByItsVoicesAndLength) {
  EXPECT_EQ(stripInterface().role(), QAccessible::Grouping);
  EXPECT_EQ(stripInterface().text(QAccessible::Name).toStdString(), "3 people, 5 minutes");
  model->naming().nameSpeaker(fixtures::voice(2), "Dana Whitfield", NamingMethod::typed, std::nullopt, false);
  model->naming().nameSpeaker(fixtures::voice(3), "Dana Whitfield", NamingMethod::typed, std::nullopt, false);
  settle();
  EXPECT_EQ(stripInterface().text(QAccessible::Name).toStdString(), "2 people, 5 minutes")
      << "voices named alike share a lane";
}

TEST_F(StripForScreenReaders, EachNameInTheNameColumnIsAChildSayingTheWholeName) {
  const std::string longName = "Dana Whitfield-Abernathy of the Northern Regional Office";
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> naming;  // voice, name
    std::vector<std::string> names;                   // in any order
  };
  const Case cases[] = {
      {"as recorded", {}, {"Me", "Speaker 2", "Speaker 3"}},
      {"voices named alike share one entry", {{2, "Dana Whitfield"}, {3, "Dana Whitfield"}}, {"Dana Whitfield", "Me"}},
      {"a name the column cuts is said whole", {{2, longName}, {3, longName}}, {longName, "Me"}},
  };
  // Names given in one case stay for the next, so the order matters: the last case renames both
  // voices, and the checks after the loop rely on that long name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [voice, name] : c.naming)
      model->naming().nameSpeaker(fixtures::voice(voice), name, NamingMethod::typed, std::nullopt, false);
    settle();
    QAccessibleInterface& group = stripInterface();
    std::vector<std::string> said;
    for (int n = 0; n < group.childCount(); ++n) {
      QAccessibleInterface* entry = group.child(n);
      ASSERT_NE(entry, nullptr) << n;
      // childCount, child and indexOfChild have to agree, and asking twice must give the same
      // entry, because a screen reader may hold on to an entry between its queries.
      EXPECT_EQ(group.indexOfChild(entry), n);
      if (entry->role() != QAccessible::StaticText) continue;
      EXPECT_EQ(entry->parent(), &group);
      EXPECT_EQ(group.child(n), entry) << "the same entry each time it is asked";
      said.push_back(entry->text(QAccessible::Name).toStdString());
    }
    std::vector<std::string> expected = c.names;
    std::sort(said.begin(), said.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(said, expected);
    EXPECT_EQ(group.childCount(), static_cast<int>(expected.size()) + 1) << "the slider and the names";
  }
  // The long name has to be cut on screen, or the last case would not show that the accessible
  // name says more than the column does.
  const auto cut = std::find_if(strip().lanes().begin(), strip().lanes().end(),
                                [&](const StripLanes::Lane& lane) { return lane.name == longName; });
  ASSERT_NE(cut, strip().lanes().end());
  EXPECT_NE(strip().laneName(static_cast<std::size_t>(cut - strip().lanes().begin())).shown.toStdString(), longName)
      << "the column cuts the long name";
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&partsOf(*view).rowStrip());
  for (int n = 0; row && n < row->childCount(); ++n)
    EXPECT_NE(row->child(n)->role(), QAccessible::StaticText) << "the row's strip shows no names";
}

TEST_F(StripForScreenReaders, TheSliderSaysWhereThePlayheadStandsAndWhoSpeaksThere) {
  // One interface serves the whole table, so its value has to be worked out when it is asked for
  // and not when the interface was fetched.
  QAccessibleInterface* playhead = slider();
  ASSERT_NE(playhead, nullptr);
  EXPECT_EQ(playhead->object(), &partsOf(strip()).lanesTrack());
  EXPECT_EQ(playhead->text(QAccessible::Name).toStdString(), "Position");
  struct Case {
    const char* name;
    bool playing;
    double position;
    const char* value;
  };
  // 14 s lies in a turn, yet no speaker is said while the player is paused. 75 s is spoken as 1
  // minute and 15 seconds.
  const Case cases[] = {
      {"paused: the position and the length", false, 20, "20 seconds of 5 minutes"},
      {"paused in a turn: no speaker", false, 14, "14 seconds of 5 minutes"},
      {"playing in a turn: its speaker too", true, 3, "3 seconds of 5 minutes, Speaker 2 speaking"},
      {"playing in another speaker's turn", true, 75, "1 minute, 15 seconds of 5 minutes, Me speaking"},
  };
  for (const auto& c : cases) {
    c.playing ? playAt(c.position) : pauseAt(c.position);
    EXPECT_EQ(playhead->text(QAccessible::Value).toStdString(), c.value) << c.name;
    ASSERT_NE(playhead->valueInterface(), nullptr);
    EXPECT_EQ(playhead->valueInterface()->currentValue().toDouble(), c.position) << c.name;
  }
  EXPECT_EQ(playhead->valueInterface()->minimumValue().toDouble(), 0);
  EXPECT_EQ(playhead->valueInterface()->maximumValue().toDouble(), 300);
}

TEST_F(StripForScreenReaders, IncrementAndDecrementStepFiveSecondsAndFollowTheTranscript) {
  QAccessibleInterface* playhead = slider();
  ASSERT_NE(playhead, nullptr);
  ASSERT_NE(playhead->actionInterface(), nullptr);
  const QStringList actions = playhead->actionInterface()->actionNames();
  EXPECT_TRUE(actions.contains(QAccessibleActionInterface::increaseAction()));
  EXPECT_TRUE(actions.contains(QAccessibleActionInterface::decreaseAction()));
  struct Case {
    const char* name;
    double from;
    QString action;
    double to;
  };
  const Case cases[] = {
      {"increment: five seconds on", 20, QAccessibleActionInterface::increaseAction(), 25},
      {"decrement: five seconds back", 20, QAccessibleActionInterface::decreaseAction(), 15},
      {"decrement at two seconds: the start", 2, QAccessibleActionInterface::decreaseAction(), 0},
      {"increment near the end: the end", 297, QAccessibleActionInterface::increaseAction(), 300},
  };
  // Each action steps five seconds within the record: 2 - 5 is held to 0 and 297 + 5 to 300.
  // following is cleared first, so finding it true is the action's doing.
  for (const auto& c : cases) {
    app->fixturePlayer.seek(c.from);
    model->lines().following.set(false);
    playhead->actionInterface()->doAction(c.action);
    EXPECT_EQ(app->fixturePlayer.position(), c.to) << c.name;
    EXPECT_TRUE(model->lines().following.get()) << c.name << ": the transcript follows the playhead again";
  }
  // The player is put at 40, away from 120, so a value that got through would be seen.
  app->fixturePlayer.seek(40);
  playhead->valueInterface()->setCurrentValue(120.0);
  EXPECT_EQ(app->fixturePlayer.position(), 40) << "the value is not set from outside";
}

// The name column fits the selected speaker's semibold name, and a name too long for the column
// ends in an ellipsis and shows whole in its tooltip.
TEST_F(TranscriptStripBehaviour, NamesAreCutWithAnEllipsisNeverClipped) {
  const std::string longName = "Bartholomew Featherstonehaugh-Worthington";
  struct Case {
    const char* name;
    bool named;  // voice 3 has the long name
    std::optional<base::UUID> selected;
  };
  // The order matters: voice 3 keeps the long name once it is given, so the cases with short names
  // come first.
  const Case cases[] = {
      {"short names, none selected", false, std::nullopt},
      {"short names, Speaker 2 selected: its semibold name still fits", false, fixtures::voice(2)},
      {"short names, Speaker 3 selected", false, fixtures::voice(3)},
      {"a long name, none selected", true, std::nullopt},
      {"a long name, Speaker 2 selected", true, fixtures::voice(2)},
      {"the long name selected", true, fixtures::voice(3)},
  };
  for (const auto& c : cases) {
    if (c.named) model->naming().nameSpeaker(fixtures::voice(3), longName, NamingMethod::typed, std::nullopt, false);
    model->naming().selectedVoice.set(c.selected);
    settle();
    ASSERT_EQ(strip().lanes().size(), 3u) << c.name;
    for (std::size_t n = 0; n < strip().lanes().size(); ++n) {
      const auto& lane = strip().lanes()[n];
      const auto name = strip().laneName(n);
      // Measured in the font that goes with the lane's state. A selected name is semibold and
      // wider, so a column sized for the regular font could clip it.
      const double inked = QFontMetricsF(TranscriptStripView::nameFont(lane.selected)).horizontalAdvance(name.shown);
      EXPECT_LE(inked, name.room.width()) << c.name << ", " << lane.name << ": clipped";
      EXPECT_LE(name.room.right(), strip().track().left()) << c.name << ", " << lane.name;
      const bool long_ = lane.name == longName;
      EXPECT_EQ(name.shown.endsWith(QChar(0x2026)), long_) << c.name << ", " << lane.name;
      if (!long_) {
        EXPECT_EQ(name.shown.toStdString(), lane.name) << c.name << ", " << lane.name << ": short names show whole";
      }
      EXPECT_EQ(strip().nameAt(name.room.center()), QString::fromStdString(lane.name)) << c.name;
    }
  }
  EXPECT_EQ(strip().nameAt(strip().track().center()), std::nullopt) << "the lanes have no name tooltip";
}

}  // namespace
}  // namespace tallowmere::app::testing
