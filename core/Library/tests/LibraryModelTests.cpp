/*
 * Checks the library model as a whole: the settings it reads when made, its change notices,
 * opening and closing of records and the window, and its words before a window supplies any. State
 * is set and read through the model's parts, such as openRecord(), lines() and media(). Effects
 * outside the model show up in the fixture, as notices, recorded events and calls on its player.
 * Reading notices() resets the count, so each expectation covers only what happened since the last
 * reading.
 */
#include <gtest/gtest.h>

#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

namespace tallowmere::library {
namespace {

OpenRecord openRecord(int n, std::string title = "Standup") {
  OpenRecord record;
  record.id = id(n);
  record.title = std::move(title);
  return record;
}

TEST_F(LibraryTest, ReadsTheSixViewSettingsWhenMade) {
  struct Case {
    std::string shows;
    std::function<void(MemoryStore&)> stored;
    bool dayHeadings;
    bool lanes;
    std::optional<double> videoPane;
    bool factsPane;
    FactsPaneView tab;
    bool videoHidden;
  };
  // The tab is matched by its exact case name: "images" selects the images tab, while "Images"
  // falls back to the record tab.
  const std::vector<Case> cases = {
      {"nothing stored gives the defaults", [](MemoryStore&) {}, false, true, std::nullopt, true, FactsPaneView::record,
       false},
      {"stored values are taken",
       [](MemoryStore& s) {
         s.setBoolean(true, "showDayHeadings");
         s.setBoolean(false, "speakerLanesExpanded");
         // The height is stored as a whole number of ten-thousandths: 2500 / 10000 gives the
         // proportion 0.25 expected below.
         s.setInteger(2500, "videoPaneHeight");
         s.setBoolean(false, "factsPaneShown");
         s.setString("images", "factsPaneView");
         s.setBoolean(true, "videoPaneHidden");
       },
       true, false, 0.25, false, FactsPaneView::images, true},
      {"a facts pane tab that is not a case name reads as the record tab",
       [](MemoryStore& s) { s.setString("Images", "factsPaneView"); }, false, true, std::nullopt, true,
       FactsPaneView::record, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // The store has to be replaced before make(), because the settings are read while the model is
    // made. A new one for each case also keeps earlier values out of the defaults.
    settingsStore = std::make_shared<MemoryStore>();
    c.stored(*settingsStore);
    auto& m = make();
    EXPECT_EQ(*m.records().showsDayHeadings, c.dayHeadings);
    EXPECT_EQ(*m.lines().lanesExpanded, c.lanes);
    EXPECT_EQ(*m.videoPaneProportion, c.videoPane);
    EXPECT_EQ(*m.factsPaneShown, c.factsPane);
    EXPECT_EQ(*m.factsPaneView, c.tab);
    EXPECT_EQ(*m.videoPaneHidden, c.videoHidden);
    EXPECT_TRUE(events().empty()) << "making the model records nothing";
  }
}

TEST_F(LibraryTest, TellsObserversOnlyOfRealChangesExceptWhereEveryAssignmentCounts) {
  auto& m = make();
  notices();
  m.openRecord().selection.set(id(1));
  EXPECT_EQ(notices(), 1);
  m.openRecord().selection.set(id(1));
  EXPECT_EQ(notices(), 0) << "the same record again tells nobody";

  m.media().imagesPlaced.set(LibraryMedia::ImagesPlaced{2, 1});
  EXPECT_EQ(notices(), 1);
  // Unlike the selection above, an equal value still tells the observers here, so each placing is
  // heard even when its counts match the last one.
  m.media().imagesPlaced.set(LibraryMedia::ImagesPlaced{2, 1});
  EXPECT_EQ(notices(), 1) << "placing outcomes are not compared";

  m.openRecord().selectedRecords.change([](auto& records) { records.insert(id(2)); });
  EXPECT_EQ(notices(), 1);
  m.openRecord().selectedRecords.change([](auto&) {});
  EXPECT_EQ(notices(), 1) << "a change in place always tells";
}

TEST_F(LibraryTest, OpeningAnotherRecordStopsPlayingWhenTheDownloadArrives) {
  struct Case {
    std::string shows;
    std::optional<OpenRecord> before;
    std::optional<OpenRecord> after;
    bool stillPlaysWhenFetched;
  };
  // The id decides, not the whole value: openRecord(1, "Renamed") has another title but the same
  // id and keeps the flag, while openRecord(2) clears it.
  const std::vector<Case> cases = {
      {"an updated value of the same record", openRecord(1), openRecord(1, "Renamed"), true},
      {"another record", openRecord(1), openRecord(2), false},
      {"no record any more", openRecord(1), std::nullopt, false},
      {"a record where there was none", std::nullopt, openRecord(1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    auto& m = make();
    m.setOpen(c.before);
    // The flag is set after the first record is opened, since going from no record to one would
    // itself clear it, as the last case shows.
    m.openRecord().playWhenFetched.set(true);
    m.setOpen(c.after);
    EXPECT_EQ(m.open(), c.after);
    EXPECT_EQ(*m.openRecord().playWhenFetched, c.stillPlaysWhenFetched);
  }
}

TEST_F(LibraryTest, ShowingTheWindowRecordsWhoOpenedIt) {
  auto& m = make();
  m.windowOpened(true);
  m.windowOpened(false);
  auto recorded = events();
  ASSERT_EQ(recorded.size(), 2u);
  // The argument of windowOpened picks the entry: true gives "launch" and false gives "app". The
  // pairs rely on the events being in the order of the calls.
  for (const auto& [event, entry] : {std::pair{recorded[0], "launch"}, std::pair{recorded[1], "app"}}) {
    EXPECT_EQ(event.name, "feature_used");
    EXPECT_EQ(event.properties.at("name"), marlowgate::JSONValue("library_opened"));
    EXPECT_EQ(event.properties.at("entry"), marlowgate::JSONValue(entry));
  }
}

TEST_F(LibraryTest, ClosingTheWindowLetsGoOfTheFolderKeepsThePlaceAndClosesThePlayer) {
  auto& m = make();
  int released = 0;
  // The hold runs this function when it is given up, so the counter shows both that the folder was
  // released and that it happened once.
  m.openRecord().hold = RecordingStore::FolderAccessHold{[&] { ++released; }};
  app->fixturePlayer.loaded = id(1);
  app->fixturePlayer.at = 42.5;
  m.setOpen(openRecord(1));
  m.openRecord().selection.set(id(1));
  // One step belongs to the model and one to the merge target. Closing the window drops the second
  // and leaves a count of 1.
  m.registerUndo("Merge", [](LibraryModel&) {});
  m.undoManager().registerUndo(&m.mergeUndoTarget(), [] {});

  m.windowClosed();
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(m.openRecord().hold);
  EXPECT_EQ(m.lines().playheads.at(id(1)), 42.5);
  EXPECT_EQ(app->fixturePlayer.closes, 1);
  EXPECT_EQ(probeOf(m.undoManager()).undoCount(), 1u) << "only the merges' steps are dropped";
  EXPECT_EQ(*m.openRecord().selection, id(1));
  EXPECT_TRUE(m.open());

  // Closing twice must be harmless: the hold is not released again and the stored place stays,
  // although the player is told to close each time.
  m.windowClosed();
  EXPECT_EQ(released, 1) << "the hold was already given up";
  EXPECT_EQ(m.lines().playheads.size(), 1u) << "nothing loaded: no place is kept";
  EXPECT_EQ(app->fixturePlayer.closes, 2);
}

TEST_F(LibraryTest, TellsTheSplitViewKeysOfTestRunsFromItsOwn) {
  EXPECT_EQ(LibraryModel::splitFramesKey("library.split"), "NSSplitView Subview Frames library.split");
  const std::string prefix = "NSSplitView Subview Frames library.split.";
  // The 41 characters include the dot at the end. A key counts as a test run's only with at least
  // one more character after that dot, so the bare prefix is still not one.
  ASSERT_EQ(prefix.size(), 41u);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"NSSplitView Subview Frames library.split", false},
      {prefix, false},
      {prefix + "x", true},
      {prefix + "test-run-7", true},
      {"NSSplitView Subview Frames other.split.x", false},
  };
  for (const auto& [key, isTestRun] : cases) EXPECT_EQ(LibraryModel::isTestRunSplitKey(key), isTestRun) << key;
}

TEST_F(LibraryTest, NamesSpeakersAndUndoStepsPlainlyUntilTheWindowGivesItsWords) {
  auto& m = make();
  EXPECT_EQ(m.naming().speakerWords(SpeakerLabel{SpeakerLabel::Unnamed{3}}), "Speaker 3");
  // Without the window's words, a named label gives an empty text and not the name it carries.
  // Only the unnamed label has plain words of its own.
  EXPECT_EQ(m.naming().speakerWords(SpeakerLabel{SpeakerLabel::Named{"Ada"}}), "");
  EXPECT_EQ(m.naming().speakerWords(SpeakerLabel{SpeakerLabel::User{"Me"}}), "");
  for (auto action : base::allCases<LibraryUndoAction>()) EXPECT_EQ(m.undoActionName(action), "");
}

}  // namespace
}  // namespace tallowmere::library
