// Merging records from the library window: the question, the Merge command and the selection's
// row menu, the progress while the merge runs, its undo, and a disk without room for it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/LibraryStateViews.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "app/Library/RecordsListModel.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryViewParts.hpp"
#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Shell/MainMenu.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Merge/FFmpegVideoJoiner.hpp"
#include "core/Merge/MergeHost.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"

namespace tallowmere::app::testing {
namespace {

namespace fs = std::filesystem;
using Audio = RecordingDetails::Source;

// The running program's side of a merge, as far as the window can tell: after every change of the
// record folders the store lists again what the recordings folder holds, as a scan would.
class ScanningHost final : public MergeHost {
 public:
  // The host borrows the app and must not be used after it; SetUp builds a new host for each new
  // app.
  ScanningHost(library::FixtureLibraryApp& app, fs::path recordings) : app_(app), recordings_(std::move(recordings)) {}

  // Nothing scans or syncs behind the test's back here, so the calls that hold such work off have
  // nothing to do.
  void holdOff(const std::vector<base::UUID>&) override {}
  void releaseHoldOff(const std::vector<base::UUID>&) override {}
  // An empty memento, not nullopt, tells the merge it may go on. It carries nothing back, and
  // undoMerge does nothing with it, so what an undo restores in these tests is what it puts back
  // on disk.
  std::optional<MergeMemento> mergeMemento(const std::vector<base::UUID>&) override { return MergeMemento{}; }
  // Answers success without marking anything. The sources leave the list because a later scan no
  // longer finds them, not because of this call.
  bool tombstoneMergedSources(const std::vector<base::UUID>&, const Timestamp&) override { return true; }
  void undoMerge(const MergeMemento&, const base::UUID&, const Timestamp&) override {}
  void holdFromSync(const std::set<base::UUID>&) override {}
  void awaitCopy(const base::UUID&) override {}
  // The one path by which a merge or its undo reaches the list: the folders are read afresh and
  // the result is published whole.
  void filesChanged() override { app_.publish(scan()); }
  void countMerge(bool) override {}
  VideoJoiner& videos() override { return joiner_; }

  // Rebuilds the rows from disk. It starts from a copy of the app's current snapshot so that
  // whatever else the snapshot holds is kept while the records are replaced.
  RecordStoreSnapshot scan() const {
    RecordStoreSnapshot snapshot = app_.snapshot;
    snapshot.records.clear();
    for (const auto& entry : fs::directory_iterator(recordings_)) {
      const auto details = DetailsStore::read(entry.path());
      // A folder whose name begins with a dot stays unlisted even if it holds readable details,
      // and so does an entry without details, so neither can show up as a record.
      if (entry.path().filename().string().starts_with(".") || !details) continue;
      RecordRow row;
      row.id = details->id;
      row.title = details->title;
      row.folderPath = entry.path().string() + "/";
      row.startedAt = details->startedAt;
      row.length = details->length.value;
      // A record with no working result waits for its transcription, as the store would say.
      row.state =
          fs::exists(entry.path() / ResultStore::fileName) ? RecordRow::State::named : RecordRow::State::waiting;
      // Taken as given: the scan does not look for an audio file.
      row.audioAvailable = true;
      snapshot.records.push_back(row);
    }
    // Directory iteration has no set order, so the rows are sorted by start, latest first. With
    // the fixture's starts of 1200, 600 and 0 seconds, index 0 is "Retro", 1 is "Planning" and 2
    // the untitled record; tests rely on those positions.
    std::ranges::sort(snapshot.records, [](const RecordRow& a, const RecordRow& b) {
      return a.startedAt.millisecondsSince1970 > b.startedAt.millisecondsSince1970;
    });
    return snapshot;
  }

 private:
  library::FixtureLibraryApp& app_;
  fs::path recordings_;
  FFmpegVideoJoiner joiner_;
};

// A disk that reports the same free space for whatever path is asked about, so a test can make the
// room run out without filling anything.
struct FixedDisk final : DiskSpace {
  explicit FixedDisk(std::int64_t bytes) : free(bytes) {}
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return free; }
  std::int64_t free;
};

// Three finished records with their working results in the recordings folder, latest listed first:
// "Retro" (3 minutes), "Planning" (1 minute), and an untitled one (2 minutes) that started first.
class LibraryMergingTest : public LibraryWindowTest {
 protected:
  // Runs before each test and is called again by the tests that loop over cases, after TearDown,
  // to give a case untouched folders. The base must be set up first, since root and app come from
  // it, and the host must be in place before a window is opened from its scan.
  void SetUp() override {
    LibraryWindowTest::SetUp();
    recordings = root / "Recordings";
    hostOwned = std::make_unique<ScanningHost>(*app, recordings);
    // The app gets a plain pointer; hostOwned keeps the ownership, so the host has to stay alive
    // while the app may call it.
    app->mergeHost = hostOwned.get();
    fs::create_directories(recordings);
    // Start in seconds, length in seconds, title. The start also names the folder, so the untitled
    // record lies in "Record 0" and "Planning" in "Record 600".
    const std::vector<std::tuple<double, double, std::string>> made = {
        {0, 120, ""}, {600, 60, "Planning"}, {1200, 180, "Retro"}};
    for (const auto& [start, length, title] : made) {
      auto d = mergetest::details(start, length, {mergetest::track(Audio::microphone, 8'000, length)}, title);
      mergetest::makeRecord(recordings / ("Record " + std::to_string(int(start))), d, mergetest::ramp(1, 800));
      // The untitled record is kept under the empty string, which is how the tests name it in
      // their lists of titles.
      ids[title] = d.id;
    }
    // Taken after the last record is written, so an undone or refused merge can be compared with
    // the folders as they stood at the beginning.
    before = mergetest::tree(recordings);
  }

  // Hides the base's version in order to open the window on what the disk holds now; files removed
  // before this call are therefore already missing from the rows' states.
  LibraryWindow& openWithMenu() { return LibraryWindowTest::openWithMenu(host().scan().records); }
  // The commands act while the window is the active one; a closed sheet may leave none active here.
  void activate() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Selects the records as Ctrl-clicks in the list do.
  void choose(const std::vector<std::string>& titles) {
    // The first click is plain and so replaces any earlier selection; the later ones hold Ctrl and
    // add to it.
    auto& list = partsOf(*window).list();
    bool first = true;
    for (const auto& title : titles) {
      // Rows are found by identifier, not by position, so the order of the titles given need not
      // match the list's. visualRect answers in viewport coordinates, which is why the click below
      // goes to the viewport and not to the list itself.
      const QRect row =
          list.visualRect(partsOf(*window).listModel().index(partsOf(*window).listModel().indexOf(ids.at(title))));
      QTest::mouseClick(list.viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier, row.center());
      first = false;
    }
    settle();
  }
  std::set<base::UUID> chosen(const std::vector<std::string>& titles) const {
    std::set<base::UUID> set;
    for (const auto& title : titles) set.insert(ids.at(title));
    return set;
  }
  // Null while no question is shown; the tests wait on this both for a sheet to appear and for it
  // to go.
  DestructiveQuestionSheet* question() const { return partsOf(*window).questions().shown(); }
  // Needs a question on screen and a label of that object name in it, as neither pointer is
  // checked.
  QString said(const char* label) const { return question()->findChild<QLabel*>(label)->text(); }
  // Titles in the order shown. Entries that are not records are passed over, and an untitled
  // record gives an empty string.
  std::vector<std::string> listedTitles() const {
    std::vector<std::string> titles;
    for (int i = 0; i < partsOf(*window).listModel().rowCount(); ++i)
      if (const auto* row = std::get_if<LibraryRow>(&partsOf(*window).listModel().entry(i).value))
        titles.push_back(row->title);
    return titles;
  }
  void waitForMerge() {
    // What the merge reports waits on the main queue, so the queue has to be drained inside the
    // wait or the merge would never be seen to end. A timeout fails the test but returns from this
    // helper alone; the test body carries on.
    ASSERT_TRUE(waitFor([&] {
      main.drain();
      return !model->output().merging->has_value();
    }));
    settle();
  }

  const ScanningHost& host() const { return *hostOwned; }

  fs::path recordings;
  std::unique_ptr<ScanningHost> hostOwned;
  // Identifiers by title, written anew by every SetUp.
  std::map<std::string, base::UUID> ids;
  std::vector<std::string> before;
};

TEST_F(LibraryMergingTest, TheMergeCommandIsOfferedOnlyForRecordsThatCanBeMergedAndOtherwiseSaysWhy) {
  struct Case {
    std::string selection;
    std::vector<std::string> titles;
    // Run once the records are chosen and before the window refreshes, so the change meets a
    // selection that already stands.
    std::function<void()> meanwhile;
    bool offered;
    std::string why;  // the refusal line under the command and in the row menu; empty: none shown
  };
  const std::vector<Case> cases = {
      {"one record", {"Retro"}, {}, false, ""},
      {"two records", {"Retro", "Planning"}, {}, true, ""},
      {"three records", {"Retro", "Planning", ""}, {}, true, ""},
      {"one of them being transcribed",
       {"Retro", "Planning"},
       [this] { app->transcribing = ids.at("Planning"); },
       false,
       "Records cannot be merged while one is recording or transcribing."},
      {"one of them stopped before its transcription",
       {"Retro", "Planning"},
       [this] {
         // Publishes the scanned rows with one state changed. Index 1 is "Planning", as the scan
         // sorts the latest first.
         auto records = host().scan().records;
         records[1].state = RecordRow::State::stopped;
         publish(records);
       },
       false,
       "Transcribe every record before merging."},
      {"one of them recorded on another computer",
       {"Retro", ""},
       [this] { fs::remove(recordings / "Record 0" / "transcription.json"); },
       false,
       "A record was recorded on another computer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    // The test framework has already run SetUp once, so the old fixture is taken down before a new
    // one is made. Without this, a file removed or a state set in one case would carry over into
    // the next.
    TearDown();
    SetUp();
    auto& w = openWithMenu();
    choose(c.titles);
    if (c.meanwhile) c.meanwhile();
    // A case may set the app's state or remove a file without any notice being sent, so the window
    // is told to look again before its commands are read.
    w.refresh();
    auto* merge = command("mergeRecords");
    auto* line = command("mergeRefusalLine");
    EXPECT_EQ(merge->isEnabled(), c.offered);
    EXPECT_EQ(line->isVisible(), !c.why.empty());
    // The line explains and cannot be chosen, so it is disabled whether it is visible or not.
    EXPECT_FALSE(line->isEnabled());
    if (!c.why.empty()) {
      EXPECT_EQ(line->text().toStdString(), c.why);
    }

    // The row menu of a selected row offers the same, and the refusal line has the same words.
    const auto& rows = model->records().rows();
    // The menu is built for the first chosen record but given the whole selection, as when one of
    // several selected rows is right-clicked.
    const auto row = std::ranges::find_if(rows, [&](const LibraryRow& r) { return r.id == ids.at(c.titles[0]); });
    const auto items = RecordRowMenu::items(*row, model->openRecord().selectedRecords.get(), partsOf(w).actions(),
                                            partsOf(w).list().rowActs);
    // With a single record chosen there is no merge item to expect in the row menu, so that case
    // is checked through the menu bar's command alone.
    if (c.titles.size() > 1) {
      ASSERT_GE(items.size(), 3u);
      EXPECT_EQ(items[0].words.literal, "menu.mergeRecords");
      EXPECT_EQ(items[0].enabled(), c.offered);
      // Compares two truths, so it checks both ways: a refused merge has its reason as the second
      // item, and an offered one must have something else there.
      EXPECT_EQ(!c.why.empty(), items[1].words.literal.starts_with("library.merge.refused."));
      if (!c.why.empty()) {
        EXPECT_EQ(english().words(items[1].words), c.why);
      }
      EXPECT_EQ(items.back().words.literal, "menu.deleteRecords");
    }

    // Asked anyway (a stale menu), a merge that cannot be made asks nothing.
    merge->setEnabled(true);
    // QAction ignores a trigger while disabled; having been enabled by force, it now reaches the
    // code behind it, which has to refuse by itself.
    merge->trigger();
    settle();
    EXPECT_EQ(question() != nullptr, c.offered);
    if (question()) question()->cancelButton()->click();
  }
}

// Records waiting for a transcription that cannot run here now (a service that offers none, no
// key) are not held back from a merge: they merge into one record that waits in their place, to be
// transcribed as one once a route runs. While the queue can take them they wait their turn; one
// waiting beside a transcribed record is to be transcribed first, so no stretch of the merged
// record goes without its words.
TEST_F(LibraryMergingTest, RecordsWaitingOnATranscriptionThatCannotRunMergeIntoOneThatWaits) {
  struct Case {
    std::string records;
    std::vector<std::string> waiting;  // the records with no working result yet
    bool canTranscribe;
    std::string why;  // empty: Merge is offered
  };
  const std::vector<Case> cases = {
      {"both waiting, nothing here can transcribe them", {"Retro", "Planning"}, false, ""},
      {"both waiting, the queue takes them in turn",
       {"Retro", "Planning"},
       true,
       "Records cannot be merged while one is recording or transcribing."},
      {"one waiting beside one transcribed", {"Retro"}, false, "Transcribe every record before merging."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    TearDown();
    SetUp();
    for (const auto& title : c.waiting) {
      // Folder names carry the start and not the title, so the details are read to find the right
      // one. They are dereferenced unchecked, which needs readable details in each folder visited.
      const auto folder = std::ranges::find_if(
          fs::directory_iterator(recordings), fs::directory_iterator{},
          [&](const fs::directory_entry& entry) { return DetailsStore::read(entry.path())->title == title; });
      // remove answers false when there was no such file, so this also proves that the record had
      // a working result to lose.
      ASSERT_TRUE(fs::remove(folder->path() / ResultStore::fileName));
    }
    app->canTranscribe = c.canTranscribe;
    auto& w = openWithMenu();
    choose({"Retro", "Planning"});
    w.refresh();
    auto* merge = command("mergeRecords");
    EXPECT_EQ(merge->isEnabled(), c.why.empty());
    EXPECT_EQ(command("mergeRefusalLine")->text().toStdString(), c.why);
    // The refused cases end here; the one with both records waiting and no route goes on to merge.
    if (!c.why.empty()) continue;

    merge->trigger();
    ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
    partsOf(*question()).actButton()->click();
    waitForMerge();
    // The merged record bears the title of its earliest source: "Planning" began at 600 and
    // "Retro" at 1200. It is listed above the untitled record, which began at 0.
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Planning", ""}));
    const auto& rows = model->records().rows();
    const auto merged = std::ranges::find_if(rows, [](const LibraryRow& row) { return row.title == "Planning"; });
    ASSERT_NE(merged, rows.end());
    EXPECT_TRUE(merged->state.is<LibraryRowState::Waiting>()) << "the merged record waits as its sources did";
    const auto listed = model->records().listedRecords();
    const auto folder = std::ranges::find(listed, merged->id, &RecordRow::id);
    ASSERT_NE(folder, listed.end());
    // The row's waiting state follows from this missing file, so both are checked: what the list
    // says and what the folder holds.
    EXPECT_FALSE(fs::exists(folder->folder() / ResultStore::fileName)) << "nothing of a transcription is made up";
    writeScreenshot(w.grab().toImage(), "library-merged-records-waiting-to-transcribe");
  }
}

// Each case asks twice. The first question is left with Escape and must start nothing; the second
// is answered as the case says, and the list is compared after that.
TEST_F(LibraryMergingTest, MergingAsksWithTheRecordsCountTitleAndLengthAndOnlyTheActMerges) {
  struct Case {
    std::string asked;
    std::vector<std::string> titles;
    bool fromRowMenu;
    bool act;
    // The minutes are the sum of the chosen lengths: 3 for "Retro" and 1 for "Planning" make 4,
    // and the untitled record's 2 bring it to 6. The title is that of the earliest, shown as
    // "Untitled" when it has none.
    std::string title, message;
    std::vector<std::string> listedAfter;
  };
  const std::string undo = "You can undo the merge.";
  const std::vector<Case> cases = {
      {"two records, cancelled",
       {"Retro", "Planning"},
       false,
       false,
       "Merge 2 records?",
       "“Planning” (4 minutes) joins 2 records into one. " + undo,
       {"Retro", "Planning", ""}},
      {"three records from the row menu, the earliest untitled",
       {"Retro", "Planning", ""},
       true,
       true,
       "Merge 3 records?",
       "“Untitled” (6 minutes) joins 3 records into one. " + undo,
       {""}},
      {"two records from the menu",
       {"Planning", "Retro"},
       false,
       true,
       "Merge 2 records?",
       "“Planning” (4 minutes) joins 2 records into one. " + undo,
       {"Planning", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    TearDown();
    SetUp();
    auto& w = openWithMenu();
    choose(c.titles);
    if (c.fromRowMenu) {
      const auto& rows = model->records().rows();
      // Takes the second title and not the first, so the menu is opened from another row of the
      // selection. Its front item is the merge.
      const auto row = std::ranges::find_if(rows, [&](const LibraryRow& r) { return r.id == ids.at(c.titles[1]); });
      RecordRowMenu::items(*row, model->openRecord().selectedRecords.get(), partsOf(w).actions(),
                           partsOf(w).list().rowActs)
          .front()
          .act();
    } else {
      command("mergeRecords")->trigger();
    }
    ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
    EXPECT_EQ(said("question.title").toStdString(), c.title);
    EXPECT_EQ(said("question.message").toStdString(), c.message);
    EXPECT_EQ(partsOf(*question()).actButton()->objectName(), "library.merge.confirm");
    // Escape answers with cancel, as in every question before an act.
    QTest::keyClick(question(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !question(); }));
    EXPECT_FALSE(model->output().merging->has_value());

    activate();
    // Nothing is chosen again: the selection has to outlast the dismissed question. The second
    // question comes from the command even where the first came from the row menu.
    command("mergeRecords")->trigger();
    ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
    (c.act ? partsOf(*question()).actButton() : question()->cancelButton())->click();
    if (c.act) waitForMerge();
    settle();
    EXPECT_EQ(listedTitles(), c.listedAfter);
    // A merge that was made leaves one entry here, and a cancelled one leaves none.
    EXPECT_EQ(model->output().pendingMerges.size(), c.act ? 1u : 0u);
  }
}

TEST_F(LibraryMergingTest, TheMergeShowsItsProgressThenOpensTheMergedRecordAndUndoPutsTheRecordsBack) {
  auto& w = openWithMenu();
  choose({"Retro", "Planning"});
  command("mergeRecords")->trigger();
  ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
  partsOf(*question()).actButton()->click();
  // The merge runs on a thread of its own; what it reports waits on the main queue, not yet run.
  QCoreApplication::processEvents();
  w.refresh();
  // The main queue has not been drained since the click, so the merge still counts as running
  // however quickly its thread finishes; the checks below depend on that.
  ASSERT_TRUE(model->output().merging->has_value());
  ASSERT_EQ(partsOf(w).middlePage()->objectName(), "library.merge.progress");
  // The cast is unchecked and rests on the object name asserted just above.
  const auto& progress = static_cast<const MergeProgressView&>(*partsOf(w).middlePage());
  EXPECT_EQ(progress.sentence().toStdString(), "Merging 0 of 2…");
  EXPECT_EQ(partsOf(progress).opensHere().toStdString(), "“Planning” opens here when the merge is done.");
  EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Planning", ""})) << "one row stands for the merge";
  // No second merge can be started from the command while one runs.
  EXPECT_FALSE(command("mergeRecords")->isEnabled());

  waitForMerge();
  const auto merged = (*model->openRecord().selectedRecords).begin();
  ASSERT_TRUE(model->open());
  EXPECT_EQ(model->open()->id, *merged);
  EXPECT_EQ(partsOf(w).middlePage()->objectName(), "library.page.record");
  EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Planning", ""}));

  activate();
  auto* undo = command("undo");
  EXPECT_EQ(undo->text().toStdString(), "Undo Merge Records");
  undo->trigger();
  settle();
  EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Retro", "Planning", ""}));
  // The host's own undo does nothing, so the match with the first tree shows that the undo itself
  // put the folders back.
  EXPECT_EQ(mergetest::tree(recordings), before);
  EXPECT_EQ(model->open()->id, ids.at("Planning")) << "the earliest of the merged records is shown again";
}

TEST_F(LibraryMergingTest, AMergeWithoutRoomOnTheDiskSaysHowMuchMoreItNeedsAndMergesNothing) {
  // With one byte free any merge lacks room. The question is still asked, and the shortage is told
  // after it has been confirmed.
  app->env.files.disk = std::make_shared<FixedDisk>(1);
  openWithMenu();
  choose({"Retro", "Planning"});
  command("mergeRecords")->trigger();
  ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
  partsOf(*question()).actButton()->click();
  ASSERT_TRUE(waitFor(
      [&] { return partsOf(*window).questions().notice() && partsOf(*window).questions().notice()->isVisible(); }));
  auto* notice = partsOf(*window).questions().notice();
  EXPECT_EQ(notice->text().toStdString(), "Not enough room to merge");
  // The amount is left open and just the end of the sentence is checked, so the test does not hang
  // on the size of the fixture's files.
  EXPECT_TRUE(notice->informativeText().endsWith(" more room is needed.")) << notice->informativeText().toStdString();
  EXPECT_FALSE(model->output().mergeRefused.get()) << "told once, by the notice alone";
  EXPECT_FALSE(model->output().merging->has_value());
  // The room is found wanting before anything is left behind in the recordings folder.
  EXPECT_EQ(mergetest::tree(recordings), before);
  notice->buttons().front()->click();
  ASSERT_TRUE(waitFor([&] { return !partsOf(*window).questions().notice(); }));
}

TEST_F(LibraryMergingTest, TheProgressBarFillsByTheShareOfRecordsJoined) {
  struct Case {
    std::int64_t joined, of;
    std::string title;
    double filled;
    std::string sentence, opensHere;
  };
  // A full bar is 240 wide, and the fill is 240 times joined over the total: 1 of 3 gives 80, and
  // 3 of 3 gives 240. A total of zero must give an empty bar and not a division by zero.
  const std::vector<Case> cases = {
      {0, 2, "Retro", 0, "Merging 0 of 2…", "“Retro” opens here when the merge is done."},
      {1, 3, "Retro", 80, "Merging 1 of 3…", "“Retro” opens here when the merge is done."},
      {3, 3, "", 240, "Merging 3 of 3…", "“Untitled” opens here when the merge is done."},
      {0, 0, "Retro", 0, "Merging 0 of 0…", "“Retro” opens here when the merge is done."},
  };
  // One view serves the cases in turn, so every show has to replace what the last one left: the
  // bar goes from 240 back to 0 in the final case.
  MergeProgressView view(english(), {});
  for (const auto& c : cases) {
    MergeProgress merge;
    // The total has no field of its own to set here; it comes from the number of source
    // identifiers, whose values do not matter.
    merge.sourceIDs.resize(std::size_t(c.of));
    merge.joined = c.joined;
    merge.title = c.title;
    view.show(merge);
    EXPECT_DOUBLE_EQ(view.filled(), c.filled);
    EXPECT_EQ(view.sentence().toStdString(), c.sentence);
    EXPECT_EQ(partsOf(view).opensHere().toStdString(), c.opensHere);
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
