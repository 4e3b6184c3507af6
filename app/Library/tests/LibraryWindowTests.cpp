/*
 * Drives a real library window through the fixture's app and model, then checks what its panes,
 * toolbar, menus and settings show. A test usually opens a window, publishes records or a
 * snapshot, acts with widget events or model calls, lets the window settle, and reads the result
 * through partsOf or from what the app recorded. The app, the model and the window are members of
 * the fixture, so a test that loops over cases rebuilds the fixture or resets the window where one
 * case could leak into the next. The tests of layout and placement rules also call the plain
 * functions directly with numbers.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include "app/Library/DropInvitation.hpp"
#include "app/Library/LibraryLayout.hpp"
#include "app/Library/LibrarySidebar.hpp"
#include "app/Library/RecordRowDelegate.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "app/Library/RecordsListModel.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/WindowPlace.hpp"
#include "app/Library/tests/LibraryViewParts.hpp"
#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Record/RecordToolbarButton.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Shell/MainMenu.hpp"
#include "app/UI/AccountSheetWindow.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Settings/WindowSettings.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace tallowmere::app::testing {
namespace {

using State = RecordRow::State;

// A dozen records over four days, in the states a library shows.
std::vector<RecordRow> dozen() {
  // Record n sits at index n - 1, newest first, and tests lean on both: records[2] is record 3,
  // the failed one, and the order here is the order a test expects the list to show. Inserting or
  // reordering a row shifts those indexes.
  std::vector<RecordRow> r = {
      fixtureRecord(1, "2026-12-17T10:30:00.000+01:00", "Design review: library window", State::transcribing),
      fixtureRecord(2, "2026-12-17T09:00:00.000+01:00", "Stand-up", State::held),
      fixtureRecord(3, "2026-12-16T16:15:00.000+01:00", "Customer call with Northwind", State::failed),
      fixtureRecord(4, "2026-12-16T14:00:00.000+01:00", "Hiring loop debrief"),
      fixtureRecord(5, "2026-12-16T11:00:00.000+01:00", ""),
      fixtureRecord(6, "2026-12-16T09:00:00.000+01:00", "Stand-up"),
      fixtureRecord(7, "2026-12-15T17:30:00.000+01:00", "Quarterly planning", State::waiting),
      fixtureRecord(8, "2026-12-15T13:00:00.000+01:00", "Lunch & learn: <b>SQLite</b> internals"),
      fixtureRecord(9, "2026-12-15T09:00:00.000+01:00", "Stand-up"),
      fixtureRecord(10, "2026-12-12T15:00:00.000+01:00", "Board prep", State::stopped),
      fixtureRecord(11, "2026-12-12T10:00:00.000+01:00", "Interview — platform team"),
      fixtureRecord(12, "2026-12-12T09:00:00.000+01:00", "Stand-up")};
  // Record 2 has three voices of which one is named, so two are left to name. Record 3 gets the
  // code its failed state needs, and record 10, which is stopped, gets its audio.
  r[1].voices = 3;
  r[1].voicesNamed = 1;
  r[2].failureCode = "transcription.unreachable";
  r[9].audioAvailable = true;
  return r;
}

// The static helpers build plain values. The others work on the app and the root folder that the
// base fixture sets up, so they may be called only inside a test, after SetUp.
class LibraryWindowTests : public LibraryWindowTest {
 protected:
  // The id is derived from the name alone, so link() and the tests' filters reach the same person
  // by repeating the name, with no id passed around. The spelling must match exactly, and two
  // people of one name would share an id.
  static PersonRow person(const char* name, bool isUser = false) {
    PersonRow p;
    p.id = base::UUID::nameBased({}, name);
    p.name = name;
    p.isUser = isUser;
    return p;
  }
  static RecordPersonLink link(int record, const char* name) {
    RecordPersonLink l;
    l.recordID = recordID(record);
    l.personID = base::UUID::nameBased({}, name);
    return l;
  }
  // Works on a copy of the app's snapshot and publishes it whole. The list of people is replaced,
  // while links are added to those already there. Records 2, 4, 6 and 8 get two people, and record
  // 4 gets a third who is linked to no other record, which lets a filter on that person find
  // exactly one row.
  void withPeople() {
    RecordStoreSnapshot snapshot = app->snapshot;
    snapshot.people = {person("Ada Lovelace"), person("Me", true), person("Grace Hopper")};
    for (int n : {2, 4, 6, 8}) {
      snapshot.links.push_back(link(n, "Ada Lovelace"));
      snapshot.links.push_back(link(n, "Me"));
    }
    snapshot.links.push_back(link(4, "Grace Hopper"));
    app->publish(std::move(snapshot));
  }
  // The hiring debrief (record 4) as transcribed and named: the three people of its row speak.
  void withHiringDebriefTranscript(std::vector<RecordRow>& records) {
    // Index 3 is record 4 in the order dozen() gives, so the vector must come from there or keep
    // that order. The row is changed in place, and the caller has to publish the vector afterwards
    // for the window to see the folder and the length.
    RecordRow& row = records[3];
    row.folderPath = (root / "4").string();
    row.length = 300;
    row.transcriptUpdatedAt = row.detailsUpdatedAt = row.startedAt;
    // The folder is made first so that the details have a place to be written to.
    std::filesystem::create_directories(row.folderPath);
    RecordingDetails details;
    details.id = row.id;
    details.title = row.title;
    details.startedAt = row.startedAt;
    details.length = Seconds(row.length);
    // A fatal assertion returns from the function it stands in, which is why this helper returns
    // void. If the write fails, the row keeps its changes but the transcript below is not
    // registered.
    ASSERT_TRUE(DetailsStore::write(details, row.folderPath, app->env.identifiers.userID));
    Transcript transcript;
    transcript.recordingID = row.id;
    transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2), fixtures::voiceRecord(3)};
    // Voice 1 becomes the user, and voices 2 and 3 are tied to ids derived from names as person()
    // derives them. The transcript's speakers are thereby the same people that withPeople() links
    // to record 4.
    transcript.writeUserName("Me", false, row.startedAt);
    transcript.choose(VoiceChoice::name("Ada Lovelace"), fixtures::voice(2), base::UUID::nameBased({}, "Ada Lovelace"),
                      row.startedAt);
    transcript.choose(VoiceChoice::name("Grace Hopper"), fixtures::voice(3), base::UUID::nameBased({}, "Grace Hopper"),
                      row.startedAt);
    using fixtures::turn;
    // The turns follow one another without overlap, and the last ends at 296, inside the row's
    // length of 300. Keep both true when editing the words or the times.
    transcript.turns = {
        turn(2, 0, 38, "Thanks for staying on. Let us go through the three candidates while it is fresh."),
        turn(3, 40, 86,
             "I would start with the second one. The design exercise was the strongest I have seen "
             "this year, and she asked the right questions about the data model."),
        turn(1, 88, 131,
             "Agreed. Her answer on the sync conflict was careful: she wanted to keep both edits "
             "rather than pick one."),
        turn(2, 133, 170, "The first candidate was quick, but he skipped the tests twice when the clock ran short."),
        turn(3, 172, 214, "That worried me too. I would still like a second conversation with him about it."),
        turn(1, 216, 255, "Then the plan is an offer for the second, a follow-up call with the first."),
        turn(2, 257, 296, "And a polite no for the third. I will write to the recruiter this afternoon."),
    };
    // Speaking time is summed from the turns, so it cannot drift from them when they are edited.
    // Voice 1, for example, gains 131 - 88 = 43 and 255 - 216 = 39, which makes 82 seconds.
    for (auto& voice : transcript.voices)
      for (const auto& turn : transcript.turns)
        if (turn.voiceID == voice.id)
          voice.secondsSpoken = Seconds(voice.secondsSpoken.value + turn.end.value - turn.start.value);
    // The transcript is filed under the row's folder path, so that path must be set before this
    // line and stay unchanged after it. The local transcript has been moved from and is not to be
    // read again.
    app->transcripts[row.folderPath] = std::move(transcript);
  }
};

// Starts with the empty library, so the band has to follow two publishes: from 0 to 12, and then
// down to 11 when one of the same twelve becomes the recording under way.
TEST_F(LibraryWindowTests, TheBandCountsTheListedRecords) {
  auto& w = open();
  EXPECT_EQ(partsOf(w).bandText(), "0 records");
  publish(dozen());
  EXPECT_EQ(partsOf(w).bandText(), "12 records");
  // The row count equals the number of records here because day headings are off. With them on,
  // headings take rows of the model too.
  EXPECT_EQ(partsOf(w).listModel().rowCount(), 12);
  // The recording under way is never listed, nor counted.
  auto records = dozen();
  // The running recording is marked in two places, in its row's state and as the app's running id,
  // so that both agree as they would in use. Twelve rows less this one gives the 11 below.
  records[0].state = State::recording;
  app->running = records[0].id;
  publish(records);
  EXPECT_EQ(partsOf(w).bandText(), "11 records");
}

// "All Records" counts the library: a search that finds nothing, or a list narrowed to one person,
// leaves its count alone.
TEST_F(LibraryWindowTests, AllRecordsCountsTheLibraryWhateverTheListShows) {
  auto& w = open();
  withPeople();
  auto records = dozen();
  records[0].state = State::recording;
  app->running = records[0].id;
  publish(records);
  // The sidebar's item is held across the search and the filter below, so the same widget is asked
  // for its count three times. It starts at 11 because the first of the twelve records is still
  // recording.
  const auto* all = partsOf(*window->findChild<LibrarySidebar*>()).allRecords();
  EXPECT_EQ(partsOf(*all).countText(), "11");
  QTest::keyClicks(&partsOf(w).searchField(), "nothing like this");
  settle();
  // Without this check the test could pass on a search that had not narrowed the list, and the
  // unchanged count would prove nothing.
  EXPECT_EQ(partsOf(w).listModel().recordCount(), 0) << "the search finds nothing";
  EXPECT_EQ(partsOf(*all).countText(), "11");
  // The search is cleared before the person filter is set. Left in place, it would still match
  // nothing, and the one record expected below would not be listed.
  partsOf(w).searchField().clear();
  model->records().listFilter.set(
      LibraryListFilter{LibraryListFilter::Person{base::UUID::nameBased({}, "Grace Hopper")}});
  settle();
  EXPECT_EQ(partsOf(w).listModel().recordCount(), 1);
  EXPECT_EQ(partsOf(*all).countText(), "11");
}

// Keys typed one after another whose answers list every record, then none, then every record
// again (as "t", "th", "the" do in a large library): each key's answer is what the list shows once
// it settles, its records in the library's order.
TEST_F(LibraryWindowTests, EachKeysAnswerIsListedWhetherItFindsEveryRecordOrNone) {
  auto& w = open();
  const auto records = dozen();
  publish(records);
  std::vector<base::UUID> every;
  for (const auto& record : records) every.push_back(record.id);
  // The hits are keyed by the whole text of the field, not by the last key. Typing x, z, x, q
  // gives the texts x, xz, xzx and xzxq, of which the first and third are in the map and the other
  // two find nothing: 12, 0, 12, 0.
  app->hits["x"] = every;  // said in every record; no title holds an x
  app->hits["xzx"] = every;
  struct Key {
    char typed;
    std::size_t listed;
  };
  const std::vector<Key> keys = {{'x', 12}, {'z', 0}, {'x', 12}, {'q', 0}};
  // The second round starts from a list that the last key of the first had emptied, so going back
  // to the whole library by clearing the field is covered as well.
  for (int round = 0; round < 2; ++round) {
    partsOf(w).searchField().clear();
    settle();
    for (const auto& key : keys) {
      SCOPED_TRACE(partsOf(w).searchField().text().toStdString() + key.typed);
      QTest::keyClick(&partsOf(w).searchField(), key.typed);
      settle();
      const auto& list = partsOf(w).listModel();
      ASSERT_EQ(list.recordCount(), std::int64_t(key.listed));
      // Ids are compared as an ordered vector, so a right count with rows repeated or out of order
      // still fails. An entry that is not a record's row is passed over by get_if.
      std::vector<base::UUID> shown;
      for (int index = 0; index < list.rowCount(); ++index)
        if (const auto* row = std::get_if<LibraryRow>(&list.entry(index).value)) shown.push_back(row->id);
      EXPECT_EQ(shown, key.listed ? every : std::vector<base::UUID>{});
    }
  }
}

// Each case arranges one state and names the page expected for it. The lambdas capture this and
// read the app and the model when they are called, so they reach the objects of the fixture as
// rebuilt for their own case.
TEST_F(LibraryWindowTests, TheMiddlePaneShowsTheFirstStateThatApplies) {
  struct Case {
    std::string shows;
    std::function<void()> arrange;
    std::string page;
  };
  const std::vector<Case> cases = {
      {"an empty library", [] {}, "library.page.empty"},
      {"an empty library while the first recording runs: that it runs, not that there is none",
       [this] { app->activity = RecordingActivity::recording(12); }, "library.page.recording"},
      {"a newer store, even when empty: its error", [this] { app->state = AppModelStoreState::newerVersion; },
       "library.page.newerStore"},
      {"records, none selected: nothing", [this] { publish(dozen()); }, "library.page.blank"},
      {"several selected: their count",
       [this] {
         publish(dozen());
         model->openRecord().selectedRecords.set({recordID(2), recordID(3), recordID(4)});
       },
       "library.page.several"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // The test framework has already run SetUp once before the body, so a case first tears that
    // down and then sets up anew. The last SetUp is matched by the framework's own TearDown, and
    // the calls stay paired. The window reference must be taken after this, not kept from the case
    // before.
    TearDown();
    SetUp();
    auto& w = open();
    c.arrange();
    settle();
    EXPECT_EQ(partsOf(w).middlePage()->objectName().toStdString(), c.page);
  }
  // Looks in the window the last case left open, the one with several records selected.
  EXPECT_EQ(window->findChild<QLabel*>("library.state", Qt::FindChildrenRecursively) != nullptr, true);
}

TEST_F(LibraryWindowTests, SelectingRowsInTheListSelectsTheirRecordsInTheModel) {
  auto& w = open();
  model->records().setShowsDayHeadings(true);
  publish(dozen());
  auto& list = partsOf(w).list();
  // Rows are looked up by record id because headings shift them: row 0 is the first day's heading,
  // so a record's number says nothing about its row.
  const int second = partsOf(w).listModel().indexOf(recordID(2));
  const int fourth = partsOf(w).listModel().indexOf(recordID(4));
  list.selectionModel()->select(partsOf(w).listModel().index(second), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(model->openRecord().selectedRecords.get(), (std::set{recordID(2)}));
  // Select without Clear adds to the selection, as a click with the modifier key would. The model
  // must then hold both records, where the ClearAndSelect above left it with one.
  list.selectionModel()->select(partsOf(w).listModel().index(fourth), QItemSelectionModel::Select);
  settle();
  EXPECT_EQ(model->openRecord().selectedRecords.get(), (std::set{recordID(2), recordID(4)}));
  EXPECT_EQ(partsOf(w).middlePage()->objectName(), "library.page.several");
  // A day heading is not a record and cannot be selected.
  list.selectionModel()->select(partsOf(w).listModel().index(0), QItemSelectionModel::ClearAndSelect);
  // Qt's selection model leaves out an item whose flags do not make it selectable, even when code
  // asks for it. The check is on the heading itself, not on what remains selected elsewhere.
  EXPECT_FALSE(list.selectionModel()->isSelected(partsOf(w).listModel().index(0)));
}

// A record that arrives (synced from another computer) while the person's button is down on a
// row: the row they pressed is the one chosen, not the one that slid under the pointer, and the
// new record is listed once the button is up.
TEST_F(LibraryWindowTests, AClickWhileARecordArrivesChoosesTheRowThatWasPressed) {
  auto& w = open();
  model->records().setShowsDayHeadings(true);
  auto records = dozen();
  publish(records);
  settle();
  auto& list = partsOf(w).list();
  const QPoint at = list.visualRect(partsOf(w).listModel().index(partsOf(w).listModel().indexOf(recordID(4)))).center();
  struct Case {
    const char* arrives;
    RecordRow record;
  };
  const std::vector<Case> cases = {
      {"on the pressed row's day, above it", fixtureRecord(13, "2026-12-16T15:00:00.000+01:00", "Synced above")},
      {"on a day of its own, at the top", fixtureRecord(14, "2026-12-18T08:00:00.000+01:00", "Synced today")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arrives);
    // The selection is emptied before the press, so that record 4 found selected at the end was
    // chosen by this click and not left over from the case before.
    model->openRecord().selectedRecords.set({});
    settle();
    // The order is the whole test: press, publish, move, release. The new list arrives while the
    // button is down, and the release comes after the window has had its chance to take the
    // arrival in.
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    records.push_back(c.record);
    publish(records);
    settle();
    // A hand never holds quite still: the pointer moves a pixel before the button comes up.
    QMouseEvent moved(QEvent::MouseMove, QPointF(at + QPoint(1, 0)),
                      list.viewport()->mapToGlobal(QPointF(at + QPoint(1, 0))), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A move event names no button of its own and lists the left one as held, which is how Qt
    // tells a drag from a hover. One pixel stays below Qt's usual drag distance, so the press
    // still counts as a click.
    QApplication::sendEvent(list.viewport(), &moved);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(1, 0));
    settle();
    EXPECT_EQ(model->openRecord().selectedRecords.get(), (std::set{recordID(4)}));
    EXPECT_NE(partsOf(w).listModel().indexOf(c.record.id), -1) << "the arrival is listed after the click";
  }
}

// Records that arrive while the wheel turns over the list (a first launch listing the library)
// wait until it rests: the scroll's frames never wait for every record's row to be read again, and
// then the arrivals are listed, whether or not the window stayed. Over a list too short to scroll
// nothing is held.
TEST_F(LibraryWindowTests, RecordsThatArriveWhileTheWheelTurnsOverTheListAreListedOnceItRests) {
  auto& w = open();
  auto& list = partsOf(w).list();
  // The list's timer for the wheel's rest is taken over by the test, so that the moment of rest is
  // decided here and not by the speed of the machine.
  auto& turning = partsOf(list).wheelTurning();
  const QPoint at = list.viewport()->rect().center();
  struct Case {
    const char* notch;
    int records;
    int delta;
    bool hidden;
    bool held;
  };
  const std::vector<Case> cases = {
      {"down a list that scrolls, resting with the pointer over it", 40, -120, false, true},
      {"up at the top of a list that scrolls", 40, 120, false, true},
      {"down, the window hidden before it rests", 40, -120, true, true},
      {"over a list too short to scroll", 2, -120, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notch);
    std::vector<RecordRow> records;
    // Two records a day: 40 records cover the 1st to the 20th, and 2 records cover a single day.
    // The day is padded to two digits, 9 becoming 09, to keep the timestamps well formed. November
    // has 30 days, so a case can hold at most 60 records.
    for (int day = 1; day <= c.records / 2; ++day)
      for (const char* hour : {"09", "14"}) {
        const std::string startedAt =
            "2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T" + hour + ":00:00.000+01:00";
        records.push_back(fixtureRecord(int(records.size()) + 1, startedAt.c_str(), "Stand-up"));
      }
    publish(records);
    settle();
    // The assertion works both ways: the long list must have somewhere to scroll and the short one
    // must not. A change of row height or window size that broke this would make the cases test
    // something else.
    ASSERT_EQ(list.verticalScrollBar()->maximum() > 0, c.records > 2) << "the list scrolls";
    // Starting at the top makes the upward case meaningful: that notch cannot move the scroll bar,
    // and the arrival must be held all the same.
    list.verticalScrollBar()->setValue(0);
    // The rest is taken by hand below: held here however slow the machine.
    turning.setInterval(3'600'000);
    // Qt counts 120 for one notch of a common wheel, and a negative value turns the list down. No
    // scroll phase is given, as with a plain mouse wheel, so no event announces the end of the
    // scroll and the rest has to come from the timer.
    QWheelEvent notch(QPointF(at), list.viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, c.delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &notch);
    const auto arrival = fixtureRecord(c.records + 1, "2026-12-18T08:00:00.000+01:00", "Listed while scrolling");
    records.push_back(arrival);
    publish(records);
    settle();
    // Held means not listed yet, hence the negation. For the short list the record must be there
    // at once, and the case ends on the next line since there is no rest to wait for.
    EXPECT_EQ(partsOf(w).listModel().indexOf(arrival.id) != -1, !c.held);
    if (!c.held) continue;
    // The spy is in place before the timer is restarted, so a signal sent as soon as the event
    // loop runs is not missed.
    QSignalSpy heldBack(&list, &RecordsListView::rowsHeldBack);
    if (c.hidden) {
      // The timer still has its hour to go here, so if the arrival is listed after this, it is the
      // hiding and showing that released it and not the rest of the wheel.
      w.hide();
      w.show();
    } else {
      // With an interval of 0 the timer fires as soon as the event loop gets to it, and the wait
      // below runs that loop. The 30 seconds are an upper bound for a slow machine, not a delay.
      turning.setInterval(0);
      turning.start();
      ASSERT_TRUE(heldBack.wait(30'000));
    }
    settle();
    EXPECT_NE(partsOf(w).listModel().indexOf(arrival.id), -1) << "listed once the wheel rests";
  }
  // Puts the list's own interval back in place of the hour or the zero that the cases set.
  turning.setInterval(RecordsListView::wheelRestMs);
}

// Start pressed before the terms were accepted greys the start with a reason: the toolbar's button
// says it, and the empty library says it beside a way to the terms.
TEST_F(LibraryWindowTests, AStartThatWaitsForTheTermsSaysSoAndOffersThem) {
  // The start's actions are handed over when the window opens, so each answer needs a window of
  // its own. The flag is captured by value, while the count of terms shown is captured by
  // reference and belongs to the one pass.
  for (const bool waits : {false, true}) {
    SCOPED_TRACE(waits ? "waiting for the terms" : "free to start");
    TearDown();
    SetUp();
    int termsShown = 0;
    LibraryActions actions;
    actions.recording.start = [] {};
    actions.recording.canStart = [waits] { return !waits; };
    actions.recording.waitsForTerms = [waits] { return waits; };
    actions.recording.showTerms = [&termsShown] { ++termsShown; };
    auto& w = open(std::move(actions));
    settle();
    auto* record = w.findChild<RecordToolbarButton*>("library.toolbar.record");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->isEnabled(), !waits);
    const QString reason = QString::fromStdString(english().words(L10n::panelTermsPressed));
    EXPECT_EQ(record->toolTip(), waits ? reason : QString());
    ASSERT_EQ(partsOf(w).middlePage()->objectName(), "library.page.empty");
    auto* line = w.findChild<QWidget*>("library.empty.terms");
    ASSERT_TRUE(line);
    // isVisibleTo asks whether the line would show if the window did, so the answer does not hang
    // on the desktop having drawn the window yet.
    EXPECT_EQ(line->isVisibleTo(&w), waits);
    // When the start is free there is no reason to read and no button to press, so the rest is for
    // the waiting case.
    if (!waits) continue;
    EXPECT_EQ(line->findChild<QLabel*>()->text(), reason);
    writeScreenshot(w.grab().toImage(), "library-window-start-waits-for-terms");
    QTest::mouseClick(w.findChild<QPushButton*>("library.empty.showTerms"), Qt::LeftButton);
    EXPECT_EQ(termsShown, 1);
  }
}

// A record the service turned away because it offers no transcription says so, in its row and its
// page, with what to do and a retry: never "Transcribing…" with nothing to press.
TEST_F(LibraryWindowTests, ARecordTheServiceOffersNoTranscriptionForSaysSoWithARetry) {
  auto& w = open();
  auto records = dozen();
  // Record 3 is already failed in dozen(), so replacing its code is enough to change the reason.
  // Its state and the other rows stay as they are.
  records[2].failureCode = "engine.service_not_offered";
  publish(records);
  model->openRecord().select(recordID(3));
  settle();
  auto* view = w.findChild<RecordView*>();
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->notice());
  EXPECT_EQ(view->notice()->title, english().words(L10n::libraryFailedServiceNotOffered));
  EXPECT_EQ(view->notice()->detail, english().words(L10n::libraryFailedServiceNotOfferedDetail));
  // The actions are compared in order: the way to the settings comes first, and the retry second.
  EXPECT_EQ(view->notice()->actions,
            (std::vector<RecordNotice::Action>{RecordNotice::Action::openSettings, RecordNotice::Action::retry}));
  writeScreenshot(w.grab().toImage(), "library-window-service-offers-no-transcription");
}

// A service of the person's own that could not be reached is named as theirs, never as the maker's.
TEST_F(LibraryWindowTests, OnOnesOwnServiceAFailureToReachItNamesItAsTheirs) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "a service of one's own" : "the build's own service");
    TearDown();
    SetUp();
    // Set before the window opens, so that the window has known from its start whose service it
    // is. The failure code is the same in both passes, which leaves this flag as the only cause of
    // the different title.
    app->ownService = own;
    auto& w = open();
    auto records = dozen();
    records[2].failureCode = "engine.service_unreachable";
    publish(records);
    model->openRecord().select(recordID(3));
    settle();
    auto* view = w.findChild<RecordView*>();
    ASSERT_TRUE(view && view->notice());
    EXPECT_EQ(view->notice()->title,
              english().words(own ? L10n::libraryFailedOwnServiceUnreachable : L10n::libraryFailedServiceUnreachable));
  }
}

TEST_F(LibraryWindowTests, TheRebuiltBandClosesForGood) {
  // The notice is put into the app's snapshot before the window opens. The records published
  // afterwards must not take it away, which is why the band is looked for after the publish.
  app->snapshot.notice = RecordStoreSnapshot::Notice::rebuilt;
  auto& w = open();
  publish(dozen());
  auto* band = w.findChild<QWidget*>("library.message.band");
  ASSERT_TRUE(band);
  EXPECT_FALSE(band->isHidden());
  // The cross has no words on it, so its name and role are read through Qt's accessibility
  // interface, the way a screen reader gets them.
  QAccessibleInterface* close = QAccessible::queryAccessibleInterface(w.findChild<QWidget*>("library.message.close"));
  ASSERT_TRUE(close);
  EXPECT_EQ(close->text(QAccessible::Name), "Close") << "a screen reader hears what the cross does";
  EXPECT_EQ(close->role(), QAccessible::Button);
  QTest::mouseClick(w.findChild<QWidget*>("library.message.close"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(band->isHidden());
  // Hiding the band would not be enough for it to stay closed: the app must also be told, and told
  // once, to clear the notice.
  EXPECT_EQ(app->noticeClears, 1);
}

TEST_F(LibraryWindowTests, TheFactsGiveWayWhenThePanesNeedMoreThanTheWindowIsWide) {
  struct Case {
    std::string layout;
    bool listCollapsed;
    int sidebar, width;
    bool gaveWay;
  };
  // The limits share one sum. With the list open, the panes beside the sidebar need 952 pixels:
  // 190 + 952 = 1142 with the tree, and 76 + 952 = 1028 with the rail. One pixel less and the
  // facts give way. With the list folded, 1000 - 190 = 810 is enough.
  const std::vector<Case> cases = {
      {"tree and list: 1141 is not enough", false, 190, 1141, true},
      {"tree and list: 1142 is", false, 190, 1142, false},
      {"rail and list: 1027 is not enough", false, 76, 1027, true},
      {"rail and list: 1028 is", false, 76, 1028, false},
      {"tree, list folded: the smallest window has room", true, 190, 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // A fresh layout for each case, since the rule also depends on whether the facts had given way
    // before. The wish is set beforehand so that its clearing can be seen.
    LibraryLayout layout;
    layout.factsOverWords = true;
    EXPECT_EQ(layout.applyFactsRule(c.width, c.listCollapsed, c.sidebar), c.gaveWay);
    EXPECT_EQ(layout.factsGaveWay, c.gaveWay);
    // A change either way clears the person's wish to see the facts over the words.
    EXPECT_EQ(layout.factsOverWords, !c.gaveWay);
  }
}

TEST_F(LibraryWindowTests, TheFactsToggleOverlaysTheFactsOnlyWhileTheyGaveWay) {
  auto& w = open();
  // At 1100 the tree leaves 910 pixels, less than the 952 the other panes need, so the facts give
  // way. At 1400, further down, it leaves 1210 and they come back.
  w.resize(1100, 700);
  settle();
  ASSERT_TRUE(partsOf(w).layout().factsGaveWay);
  const bool shown = model->factsPaneShown.get();
  // The same command does two things by width. While the facts have given way it lays them over
  // the words and leaves the stored choice alone. Once there is room it flips the stored choice,
  // as the last lines check.
  w.toggleFacts();
  EXPECT_TRUE(partsOf(w).layout().factsOverWords);
  EXPECT_EQ(model->factsPaneShown.get(), shown);
  EXPECT_TRUE(w.findChild<QWidget*>("library.facts.overlay")->isVisible());
  w.resize(1400, 800);
  settle();
  EXPECT_FALSE(partsOf(w).layout().factsGaveWay);
  EXPECT_FALSE(w.findChild<QWidget*>("library.facts.overlay")->isVisible());
  w.toggleFacts();
  EXPECT_EQ(model->factsPaneShown.get(), !shown);
}

TEST_F(LibraryWindowTests, ToolbarTogglesFollowTheLayout) {
  auto& w = open();
  auto* rail = w.toolbarAction("library.toolbarItem.rail");
  rail->trigger();
  EXPECT_TRUE(partsOf(w).layout().rail);
  // The rail's library item is a way back, beside the toolbar's own button.
  QTest::mouseClick(w.findChild<QWidget*>("library.rail.library"), Qt::LeftButton);
  EXPECT_FALSE(partsOf(w).layout().rail);

  auto* list = w.toolbarAction("library.toolbarItem.list");
  // The tip names what the next press will do, not the present state, so it must change with every
  // press.
  EXPECT_EQ(list->toolTip(), "Hide the list");
  list->trigger();
  EXPECT_EQ(list->toolTip(), "Show the list");
  // Sharing is not built: its button is there and disabled; so is the record button without a way to record.
  EXPECT_FALSE(w.toolbarAction("library.toolbar.share")->isEnabled());
  EXPECT_FALSE(w.toolbarAction("library.toolbarItem.record")->isEnabled());

  // Day headings are off in a new fixture, and other tests count rows on that ground. The toggle
  // is called on the window here, and its effect is read from the model.
  EXPECT_FALSE(model->records().showsDayHeadings.get());
  w.toggleDayHeadings();
  settle();
  EXPECT_TRUE(model->records().showsDayHeadings.get());
}

TEST_F(LibraryWindowTests, TheSidebarFoldsToANarrowRailAndTheViewMenuHidesIt) {
  LibraryActions actions;
  // The rail rows looked for below include those for the settings, for reporting a bug and for
  // one's reports, so the window is given something to do for each of the three.
  actions.openSettings = actions.openReportBug = actions.openMyReports = [] {};
  auto& w = openWithMenu(dozen(), actions);
  w.resize(1280, 800);
  settle();
  auto* sidebar = w.findChild<LibrarySidebar*>("library.sidebar");
  auto* toolbar = w.findChild<QToolBar*>("library.toolbar");
  auto* rail = w.toolbarAction("library.toolbarItem.rail");
  ASSERT_TRUE(sidebar && toolbar && rail);
  EXPECT_EQ(sidebar->width(), LibrarySidebar::treeWidth);

  // The toolbar's Sidebar button folds the tree to the rail, whose captions are whole, and keeps
  // its place in the toolbar to unfold it again.
  rail->trigger();
  settle();
  EXPECT_TRUE(partsOf(w).layout().rail);
  EXPECT_EQ(sidebar->width(), LibrarySidebar::railWidth);
  EXPECT_TRUE(toolbar->widgetForAction(rail)->isVisible());
  for (const char* item : {"library.rail.library", "library.rail.people", "library.rail.series",
                           "library.rail.myReports", "library.rail.reportBug", "library.rail.settings"}) {
    SCOPED_TRACE(item);
    auto* row = sidebar->findChild<SidebarRow*>(item);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isVisible());
    EXPECT_LE(row->geometry().right(), sidebar->width());
    // A row whose preferred size is larger than the size it was given would have its caption cut,
    // so comparing the two finds a cut caption in the rail without reading pixels.
    EXPECT_LE(row->sizeHint().width(), row->width()) << row->text().toStdString() << " is cut";
    EXPECT_LE(row->sizeHint().height(), row->height()) << row->text().toStdString() << " is cut";
  }
  writeScreenshot(w.grab().toImage(), "library-window-rail");
  rail->trigger();
  settle();
  EXPECT_FALSE(partsOf(w).layout().rail);
  EXPECT_EQ(sidebar->width(), LibrarySidebar::treeWidth);

  // View > Hide Sidebar hides the sidebar; the records list stays.
  auto* hide = command("toggleList");
  EXPECT_EQ(hide->text(), "Hide Sidebar");
  hide->trigger();
  settle();
  EXPECT_FALSE(sidebar->isVisible());
  EXPECT_TRUE(partsOf(w).list().isVisible());
  EXPECT_EQ(hide->text(), "Show Sidebar");
  hide->trigger();
  settle();
  EXPECT_TRUE(sidebar->isVisible());
  EXPECT_TRUE(partsOf(w).list().isVisible());
}

TEST_F(LibraryWindowTests, ARowsMenuOffersWhatItsStateAllowsAndActsOnlyWhereTheProgramCan) {
  using Offer = ScreenRemovalOffer;
  // The defaults at the end describe the plain case: no video to remove, no speakers to reset, and
  // a merge refused because too few are selected. A case that can merge must therefore pass an
  // empty refusal explicitly.
  struct Case {
    std::string row;
    LibraryRowState state;
    bool audio;
    std::set<base::UUID> selected;
    std::vector<std::string> words;
    std::set<std::string> disabled;
    Offer screen = Offer::absent, camera = Offer::absent;
    bool resettable = false;
    std::optional<MergeRefusal> merge = MergeRefusal{MergeRefusal::TooFew{}};
  };
  // The row under the menu is record 1 throughout. The actions compare the ids they receive with
  // it and log the word another on a mismatch, which a check further down looks for.
  const auto one = recordID(1), other = recordID(2);
  // Every record exports, whatever its state, and here each can be shared.
  const std::vector<Case> cases = {
      {"a transcribed record",
       {LibraryRowState::None{}},
       true,
       {},
       {"library.player.play", "library.toolbar.export", "menu.share", "-", "library.toolbar.delete"},
       {}},
      {"voices to name",
       {LibraryRowState::VoicesToName{2}},
       true,
       {},
       {"library.player.play", "menu.nameVoices", "library.toolbar.export", "menu.share", "-",
        "library.toolbar.delete"},
       {}},
      {"failed: retry, neither play nor names",
       {LibraryRowState::Failed{}},
       true,
       {},
       {"menu.retryTranscription", "library.toolbar.export", "menu.share", "-", "library.toolbar.delete"},
       {}},
      {"stopped with its audio here: transcribe",
       {LibraryRowState::Stopped{3600}},
       true,
       {},
       {"library.toolbar.transcribe", "library.toolbar.export", "menu.share", "-", "library.toolbar.delete"},
       {}},
      {"stopped, audio elsewhere: no transcribe",
       {LibraryRowState::Stopped{3600}},
       false,
       {},
       {"library.toolbar.export", "menu.share", "-", "library.toolbar.delete"},
       {}},
      {"speakers that can be reset, a screen video that can go, a camera video that cannot now",
       {LibraryRowState::None{}},
       true,
       {},
       {"library.player.play", "library.toolbar.export", "menu.share", "library.speakers.reset", "-",
        "library.screen.remove", "library.camera.remove", "library.toolbar.delete"},
       {"library.camera.remove"},
       Offer::available,
       Offer::disabled,
       true},
      {"one of several selected, too few to merge: the selection's menu",
       {LibraryRowState::None{}},
       true,
       {one, other},
       {"menu.mergeRecords", "-", "menu.deleteRecords"},
       {"menu.mergeRecords"}},
      {"several that can be merged",
       {LibraryRowState::None{}},
       true,
       {one, other},
       {"menu.mergeRecords", "-", "menu.deleteRecords"},
       {},
       Offer::absent,
       Offer::absent,
       false,
       std::nullopt},
      {"several of which one is being transcribed: merge disabled, and why",
       {LibraryRowState::None{}},
       true,
       {one, other},
       {"menu.mergeRecords", "library.merge.refused.busy", "-", "menu.deleteRecords"},
       {"menu.mergeRecords", "library.merge.refused.busy"},
       Offer::absent,
       Offer::absent,
       false,
       MergeRefusal{MergeRefusal::Busy{}}},
      {"a row outside the selection: its own menu",
       {LibraryRowState::Waiting{}},
       true,
       {other, recordID(3)},
       {"library.toolbar.export", "menu.share", "-", "library.toolbar.delete"},
       {}},
  };
  // A log of what the menu's items did, in order. The actions and the model's lambdas write to it
  // by reference, so it has to be declared before them and is cleared for each case.
  std::vector<std::string> done;
  LibraryActions actions;
  actions.askToDelete = [&](const std::set<base::UUID>& records) {
    done.push_back("delete " + std::to_string(records.size()) + (records.contains(one) ? " with the row's" : ""));
  };
  actions.resetSpeakers = [&](const base::UUID& id) { done.push_back(id == one ? "reset" : "reset another"); };
  actions.askToMerge = [&](const std::set<base::UUID>& records) {
    done.push_back("merge " + std::to_string(records.size()) + (records.contains(one) ? " with the row's" : ""));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // Built anew for each case because its answers come from that case: what can be reset, which
    // videos can go and why a merge is refused. Viewing on the web is left empty, and none of the
    // expected menus has an item for it.
    RecordRowMenu::ModelActs model{
        .select = [&](const base::UUID& id) { done.push_back(id == one ? "select" : "select another"); },
        .togglePlayback = [&] { done.push_back("play"); },
        .transcribe = [&] { done.push_back("transcribe"); },
        .openFirstUnnamed = [&] { done.push_back("name"); },
        .retry = [&](const base::UUID& id) { done.push_back(id == one ? "retry" : "retry another"); },
        .canResetSpeakers = [&](const base::UUID&) { return c.resettable; },
        .removalOffer = [&](RecordedVideo video,
                            const base::UUID&) { return video == RecordedVideo::screen ? c.screen : c.camera; },
        .askToRemove =
            [&](RecordedVideo video, const base::UUID&) {
              done.push_back(video == RecordedVideo::screen ? "remove screen" : "remove camera");
            },
        .mergeRefusal = [&](const std::set<base::UUID>&) { return c.merge; },
        .exportRecord = [&] { done.push_back("export"); },
        .shareAvailability = [](const base::UUID&) { return ShareAvailability::available; },
        .shareRecord = [&] { done.push_back("share"); },
        .viewOnWeb = {}};
    LibraryRow row;
    row.id = one;
    row.state = c.state;
    row.audioAvailable = c.audio;
    std::vector<std::string> words;
    const auto items = RecordRowMenu::items(row, c.selected, actions, model);
    // Items are compared by their text keys and not by translated words, with a dash for a
    // divider, so one comparison covers which items there are, their order and their grouping.
    for (const auto& item : items) words.push_back(item.divider ? "-" : std::string(item.words.literal));
    EXPECT_EQ(words, c.words);
    std::set<std::string> disabled;
    done.clear();
    // Runs down the menu as if each item that is enabled were chosen in turn. A disabled item is
    // noted but not run, so its act cannot appear in the log.
    for (const auto& item : items) {
      if (item.divider) continue;
      if (!item.enabled()) disabled.insert(std::string(item.words.literal));
      if (item.enabled()) item.act();
    }
    EXPECT_EQ(disabled, c.disabled);
    // Every act works on the row's own record; those on the open record show it first.
    for (const auto& act : done) EXPECT_EQ(act.find("another"), std::string::npos) << act;
    // Delete is the last item in all the cases. When the row belongs to the selection, the
    // selection goes, both records of it. When the row lies outside, it alone goes, though two
    // other records are selected.
    EXPECT_EQ(done.back(), c.selected.contains(one) ? "delete 2 with the row's" : "delete 1 with the row's");
    using Done = std::vector<std::string>;
    if (c.row == "voices to name") {
      // Playing, naming, exporting and sharing act on the open record, so each is preceded by a
      // select of the row. Deleting is handed the ids and needs no select.
      EXPECT_EQ(done, (Done{"select", "play", "select", "name", "select", "export", "select", "share",
                            "delete 1 with the row's"}));
    }
    if (c.resettable) {
      // Resetting and removing are handed the row's id, so no select comes before them. The
      // camera's removal is missing from the log because that item is disabled.
      EXPECT_EQ(done, (Done{"select", "play", "select", "export", "select", "share", "reset", "remove screen",
                            "delete 1 with the row's"}));
    }
    if (c.selected.size() > 1 && !c.merge) {
      EXPECT_EQ(done, (Done{"merge 2 with the row's", "delete 2 with the row's"}));
    }
    if (c.state.is<LibraryRowState::Failed>()) {
      // A retry is first in the menu and takes the id as well, so the log begins with it and not
      // with a select.
      EXPECT_EQ(done.front(), "retry");
    }
  }
}

TEST_F(LibraryWindowTests, TheMenuBarsLibraryCommandsFollowTheActiveLibraryWindow) {
  // The menu is given functions that return the key they are asked for, so making it needs no
  // translations.
  auto menu =
      MainMenu::make({.of = [](std::string_view key) { return QString::fromUtf8(key.data(), key.size()); },
                      .withAppName = [](std::string_view key) { return QString::fromUtf8(key.data(), key.size()); }},
                     {});
  auto& w = open();
  w.attachCommands(*menu);
  auto* dayHeadings = MainMenu::command(*menu, "toggleDayHeadings");
  // The commands act on the library only while its window is active, so the test waits for the
  // desktop to activate it before it looks at them.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  settle();
  // Each toggle flips the model's stored choice and carries its check mark.
  struct Toggle {
    const char* command;
    std::function<bool()> setting;
  };
  const std::vector<Toggle> toggles = {{"toggleDayHeadings", [&] { return model->records().showsDayHeadings.get(); }},
                                       {"toggleLanes", [&] { return model->lines().lanesExpanded.get(); }}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.command);
    auto* toggle = MainMenu::command(*menu, t.command);
    EXPECT_TRUE(toggle->isEnabled());
    // Two flips cover both directions and leave the setting as it was found. The check mark is
    // compared before the press too, so one that was wrong from the start is caught.
    for (int flip = 0; flip < 2; ++flip) {
      const bool before = t.setting();
      EXPECT_EQ(toggle->isChecked(), before);
      toggle->trigger();
      settle();
      EXPECT_EQ(t.setting(), !before);
      EXPECT_EQ(toggle->isChecked(), !before);
    }
  }
  EXPECT_EQ(MainMenu::command(*menu, "toggleList")->text(), "Hide Sidebar");
  // Another window takes the keyboard: the commands no longer act on the library.
  QWidget elsewhere;
  // A second top-level window is needed here: activating a child of the library would leave the
  // library's window active and the commands enabled.
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  EXPECT_FALSE(dayHeadings->isEnabled());
}

// Shown, with the desktop's decoration known, the window is made to fit the free area of its
// screen: an 800-pixel screen with a panel holds the window and its title bar whole.
TEST_F(LibraryWindowTests, TheShownWindowFitsTheFreeAreaOfItsScreen) {
  struct Case {
    std::string screen;
    QRect area, frame, window, fitted;
  };
  const std::vector<Case> cases = {
      {"room enough", QRect(0, 0, 1920, 1080), QRect(320, 110, 1280, 830), QRect(320, 140, 1280, 800),
       QRect(320, 140, 1280, 800)},
      {"800 pixels with a 27-pixel panel", QRect(0, 27, 1280, 773), QRect(0, -15, 1280, 830), QRect(0, 15, 1280, 800),
       QRect(0, 57, 1280, 743)},
      {"left low by the person: kept there", QRect(0, 0, 1920, 1080), QRect(0, 400, 1280, 830),
       QRect(0, 430, 1280, 800), QRect(0, 430, 1280, 800)},
      {"its title bar above the screen: brought down", QRect(0, 0, 1920, 1080), QRect(100, -60, 1280, 830),
       QRect(100, -30, 1280, 800), QRect(100, 30, 1280, 800)},
      {"narrower than the window: its width is kept", QRect(0, 0, 1024, 768), QRect(0, 0, 1280, 830),
       QRect(0, 30, 1280, 800), QRect(0, 30, 1280, 738)},
  };
  // The frames here are 30 pixels taller than their windows, for the title bar. On the 800-pixel
  // screen the free area starts at 27 and is 773 high, so the window gets 773 - 30 = 743 and
  // starts at 27 + 30 = 57, ending at 800. Width is not reduced, and a window that hangs below the
  // area but would fit its height is left where it is.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    EXPECT_EQ(WindowPlace::fitted(c.frame, c.window, c.area), c.fitted);
  }
  // At that height every row of the sidebar is there, down to the Settings at its foot.
  LibraryActions actions;
  actions.openSettings = actions.openReportBug = actions.openMyReports = [] {};
  auto& w = open(actions);
  publish(dozen());
  w.resize(1280, 743);
  settle();
  auto* settings = w.findChild<QWidget*>("library.sidebar.settings");
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->isVisible());
  // The lower edge of the row is mapped into the window's coordinates, since the row's own
  // position is relative to its parent. It must not lie below the window's height.
  EXPECT_LE(settings->mapTo(&w, QPoint(0, settings->height())).y(), w.height());
  // Qt does not shrink a window below its minimum, so a layout that needs more height than this
  // would have made the resize larger and the check above too easy.
  EXPECT_EQ(w.height(), 743);
  writeScreenshot(w.grab().toImage(), "library-window-800-pixel-screen");
}

TEST_F(LibraryWindowTests, TheWindowOpensWhereItWasLeftWhenThatIsStillOnAScreen) {
  struct Case {
    std::string saved;
    std::optional<StoredFrame> frame;
    std::optional<QRect> placed;
  };
  const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  // A stored frame holds doubles, and this one is far beyond what an int can hold. Converting it
  // would be undefined in C++, so such a frame has to be turned down and not rounded to some
  // position.
  const double huge = 1e300;
  const std::vector<Case> cases = {
      {"nothing saved", std::nullopt, std::nullopt},
      {"on the first screen", StoredFrame{100, 50, 1200, 700}, QRect(100, 50, 1200, 700)},
      {"partly on the second", StoredFrame{3000, 900, 1100, 700}, QRect(3000, 900, 1100, 700)},
      {"too narrow: widened, its height kept", StoredFrame{10, 10, 800, 600}, QRect(10, 10, 1000, 600)},
      {"on no screen any more", StoredFrame{5000, 5000, 1200, 700}, std::nullopt},
      {"numbers out of range", StoredFrame{huge, 0, 1200, 700}, std::nullopt},
  };
  // The second screen covers 1920 to 3199 across and 0 to 1023 down. A frame at 3000, 900 still
  // shows a corner of 200 by 124 pixels there and is kept as it is. A width of 800 is raised to
  // 1000, and a frame that touches neither screen gives no place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    EXPECT_EQ(WindowPlace::of(c.frame, screens), c.placed);
  }
}

TEST_F(LibraryWindowTests, MovingTheWindowKeepsItsFrameForTheNextShowing) {
  auto& w = open();
  w.move(w.pos() + QPoint(40, 30));
  Settings settings = app->env.settings;
  // The frame may be stored some time after the move, so the test waits for it to appear in the
  // settings and does not read them at once.
  ASSERT_TRUE(waitFor([&] { return settings.windows().libraryWindowFrame() == WindowPlace::stored(w.geometry()); }));
  const auto kept = w.frameGeometry();
  w.close();
  // Moved while closed, so that the window cannot come back to its old place merely by having
  // stayed there. Presenting it has to put it back.
  w.move(0, 0);
  w.present(false);
  EXPECT_EQ(w.frameGeometry().topLeft(), kept.topLeft());
}

// A second launch presents the window again; a window the person minimized comes back from the
// task bar with its frame, and one that is already up only comes forward.
TEST_F(LibraryWindowTests, PresentingAgainBringsAMinimizedWindowBack) {
  auto& w = open();
  const auto frame = w.geometry();
  for (const bool minimized : {true, false}) {
    SCOPED_TRACE(minimized ? "minimized" : "already up");
    if (minimized) w.showMinimized();
    // In the second pass this also confirms that the first one left the window restored, so that
    // presenting a window already up is what gets tested.
    ASSERT_EQ(w.isMinimized(), minimized);
    w.present(false);
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), frame);
  }
}

// A sheet that waits for the person in another window (the recovery key over Settings) stays above
// the library when a notification or the menu brings the library forward, whether the library
// was closed or already open.
TEST_F(LibraryWindowTests, ALibraryBroughtForwardLeavesASheetThatWaitsForThePersonAboveIt) {
  QWidget settings;
  settings.setWindowTitle("Settings");
  settings.resize(640, 480);
  settings.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
  // The sheet is a child of the settings window, and both live on the stack. Being declared later,
  // it is destroyed first. In the other order the parent would delete a child that was not made
  // with new.
  AccountSheetWindow sheet(&settings);
  auto* words = new QLabel("Keep this key where you keep your passwords.");
  sheet.setContent(words);
  sheet.show();
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  // The order matters: the first pass opens the library, and the second uses the window that pass
  // left behind.
  for (const bool alreadyOpen : {false, true}) {
    SCOPED_TRACE(alreadyOpen ? "already open" : "opened now");
    auto& w = alreadyOpen ? *window : open();
    if (alreadyOpen) w.present(false);
    settle();
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet)) << "the sheet is where the person's keys go";
    EXPECT_EQ(QApplication::activeWindow(), &sheet);
  }
  sheet.done(0);
  settle();
  // The same call as in the loop, now with the sheet closed. It brings the library to the front,
  // which shows that the waiting sheet was what held it back before.
  window->present(false);
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get())) << "with no sheet waiting the library comes forward";
}

// Every start restores what the one before kept, where it fits the screen: the window neither grows
// nor wanders.
TEST_F(LibraryWindowTests, TheKeptRectangleComesBackUnchangedStartAfterStart) {
  Settings settings = app->env.settings;
  // Stored before any window exists, so the first start already has a kept rectangle to restore.
  settings.windows().setLibraryWindowFrame(StoredFrame{120, 80, 1280, 700});
  for (int start = 1; start <= 10; ++start) {
    auto& w = open();
    EXPECT_EQ(WindowPlace::stored(w.geometry()), (StoredFrame{120, 80, 1280, 700})) << "start " << start;
    w.move(w.pos());  // as a person's nudge: the window keeps its rectangle again
    ASSERT_TRUE(waitFor([&] { return settings.windows().libraryWindowFrame() == WindowPlace::stored(w.geometry()); }));
    EXPECT_EQ(settings.windows().libraryWindowFrame(), (StoredFrame{120, 80, 1280, 700})) << "start " << start;
    w.close();
    // The window is destroyed and not just closed, so the next round builds a new one that knows
    // only what the settings hold. An offset of even a pixel, such as one from the title bar,
    // would show by the next start.
    window.reset();
  }
}

// The caller owns the result. No such files are created, so the tests that use it depend on names
// alone.
QMimeData* filesNamed(const QStringList& names) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const auto& name : names) urls << QUrl::fromLocalFile("/tmp/dropped/" + name);
  mime->setUrls(urls);
  return mime;
}

TEST_F(LibraryWindowTests, ADragOverTheListSaysWhatADropWouldDoAndRefusesWhatItCannotTake) {
  struct Case {
    std::string drag;
    QStringList names;
    bool importer;
    std::string sentence;
    bool accepted;
    std::vector<std::string> imported;
  };
  const std::vector<Case> cases = {
      {"one audio file", {"call.m4a"}, true, "Drop audio files to import them", true, {"call.m4a"}},
      {"audio among other files: only the audio",
       {"a.MP3", "notes.txt", "b.wav", "p.png"},
       true,
       "Import 2 audio files",
       true,
       {"a.MP3", "b.wav"}},
      {"a text file: refused, named as plain text",
       {"<b>notes & plans.txt"},
       true,
       "“<b>notes & plans.txt” is not an audio file Tallowmere can read.",
       false,
       {}},
      {"an image and a text file: nothing shown, refused", {"p.png", "notes.txt"}, true, "", false, {}},
      {"audio while imports are not possible: refused",
       {"call.m4a"},
       false,
       "Drop audio files to import them",
       false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drag);
    LibraryActions actions;
    // The window offers imports; the drop itself goes through the library's drag model.
    if (c.importer) actions.importFiles = [](const std::vector<std::filesystem::path>&) { return std::int64_t(0); };
    // The app stays the same through the cases, so its record of imports is emptied and the number
    // it reports as taken is set for each. The window is replaced, because its actions are given
    // when it opens.
    app->importsAdded.clear();
    app->importsTaken = static_cast<std::int64_t>(c.imported.size());
    window.reset();
    auto& w = open(actions);
    auto& list = partsOf(w).list();
    // Qt's drag events point to the data without owning it, so it is kept here until the last
    // event of the case has been sent.
    std::unique_ptr<QMimeData> mime(filesNamed(c.names));
    const QPoint at = list.viewport()->rect().center();

    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());  // always taken on entering, so the invitation can show
    auto* invitation = list.viewport()->findChild<DropInvitation*>();
    EXPECT_EQ(partsOf(*invitation).shownSentence().toStdString(), c.sentence);

    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
    // Entering is accepted in any case, so it is the move that tells the person whether a drop
    // would be taken. An audio file is refused here when the window has no way to import.
    EXPECT_EQ(move.isAccepted(), c.accepted);
    if (c.accepted) {
      QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(list.viewport(), &drop);
      EXPECT_TRUE(drop.isAccepted());
    } else {
      // A refused drag ends with a leave and not a drop, as it would on a desktop. The checks
      // after it then cover both endings: the invitation must be gone either way.
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(list.viewport(), &leave);
    }
    std::vector<std::string> imported;
    // The app keeps one list of files for each import, so they are joined here. A drop of four
    // files of which two are audio must leave just those two, in their order.
    for (const auto& files : app->importsAdded)
      for (const auto& file : files) imported.push_back(file.filename().string());
    EXPECT_EQ(imported, c.imported);
    EXPECT_TRUE(std::holds_alternative<LibraryDrops::None>(list.invitation()));
    EXPECT_FALSE(invitation->isVisible());
  }
}

// A row's people line is read whole: one that does not fit beside the date takes the line's whole
// width, and the date moves down beside the length; a short one keeps the date beside it.
TEST_F(LibraryWindowTests, APeopleLineTooLongForTheDatesSideTakesTheWholeLineAndTheDateMovesDown) {
  // The people and their links are published before the window opens, and the records afterwards.
  // Record 1 has two people and record 2 has one, which gives a long line and a short one.
  RecordStoreSnapshot people = app->snapshot;
  people.people = {person("Me", true), person("Dana Whitfield"), person("Ada Lovelace")};
  for (const char* name : {"Me", "Dana Whitfield"}) people.links.push_back(link(1, name));
  people.links.push_back(link(2, "Ada Lovelace"));
  app->publish(std::move(people));
  auto& w = open();
  auto records = std::vector<RecordRow>{fixtureRecord(1, "2026-12-17T10:30:00.000+01:00", "Budget review", State::held),
                                        fixtureRecord(2, "2026-12-16T09:00:00.000+01:00", "Stand-up")};
  // Three voices with two named leave one, which is where the 1 voice to name in the expected line
  // comes from.
  records[0].voices = 3;
  records[0].voicesNamed = 2;
  publish(records);
  auto& list = partsOf(w).list();
  auto& rows = partsOf(list).rowDelegate();
  struct Case {
    const char* shows;
    int record;
    QString people;
    bool dateBesidePeople;
  };
  const Case cases[] = {
      {"a long line: the names and the voice to name, whole", 1, "Me, Dana Whitfield, and 1 voice to name", false},
      {"a short line keeps the date beside it", 2, "Ada Lovelace", true},
  };
  for (const auto& c : cases) {
    const int index = partsOf(w).listModel().indexOf(recordID(c.record));
    const QRect row = list.visualRect(partsOf(w).listModel().index(index));
    // The same expectations hold with and without the pointer over the row, so hovering may not
    // cut the names or move the date to another line.
    for (const bool hovered : {false, true}) {
      const auto lines = rows.bodyLines(row, index, hovered);
      EXPECT_EQ(lines.peopleWords, c.people) << c.shows << (hovered ? " (hovered)" : "");
      EXPECT_FALSE(lines.date.intersects(lines.people)) << c.shows;
      EXPECT_FALSE(lines.date.intersects(lines.meta)) << c.shows;
      // The date shares its top with one of two lines: with the people when there is room,
      // otherwise with the length. The two checks are opposites, so a date placed on a line of its
      // own fails for either record.
      EXPECT_EQ(lines.date.top() == lines.people.top(), c.dateBesidePeople) << c.shows;
      EXPECT_EQ(lines.date.top() == lines.meta.top(), !c.dateBesidePeople) << c.shows;
      EXPECT_TRUE(row.contains(lines.date)) << c.shows;
      // The character is the ellipsis, which Qt puts at the end of text it had to shorten. Finding
      // it would mean that the date had taken room the line needed.
      EXPECT_FALSE(lines.metaWords.endsWith(QChar(0x2026))) << c.shows << ": " << lines.metaWords.toStdString();
    }
  }
  writeScreenshot(w.grab().toImage(), "library-row-long-people-line");
}

TEST_F(LibraryWindowTests, PictureOfTheWindowWithADozenRecords) {
  withPeople();
  model->records().setShowsDayHeadings(true);
  // Matches record 1, whose state in dozen() is transcribing, so that the picture shows a row with
  // progress.
  app->transcribing = recordID(1);
  app->progress = TranscriptionProgress{TranscriptionProgress::Parts{1, 4, 0.5}};
  LibraryActions actions;
  actions.recording.start = [] {};
  actions.recording.canStart = [] { return true; };
  for (const bool dark : {false, true}) {
    window.reset();
    auto& w = open(actions, Appearance{.dark = dark});
    auto records = dozen();
    // Comes before the publish and the selection, so that the folder, the details and the
    // transcript are there when record 4 is opened.
    withHiringDebriefTranscript(records);
    publish(records);
    partsOf(w).list().selectionModel()->select(
        partsOf(w).listModel().index(partsOf(w).listModel().indexOf(recordID(4))), QItemSelectionModel::ClearAndSelect);
    partsOf(w).list().setFocus();
    settle();
    // Day headings are on in this test, and the band still says 12: it counts records and not the
    // rows of the list.
    EXPECT_EQ(partsOf(w).bandText(), "12 records");
    writeScreenshot(w.grab().toImage(), dark ? "library-window-dark" : "library-window");
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
