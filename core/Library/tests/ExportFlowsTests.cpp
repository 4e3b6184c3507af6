/*
 * Drives an export of the whole library from reading, through the choice of a folder, to its last
 * stage, against a fake library, a disk whose free room each case sets, and a window that answers
 * from a queue. The fixture writes small record folders to the real file system; records must be
 * added before startFlow(), which builds the flow and waits until reading is over. The run works
 * apart from the test's own thread, so later stages are awaited through until(), which drains the
 * main queue and takes the run's progress between looks. The first test needs none of this and
 * compares plain values.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/Export/tests/ExportFixture.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/RecordExportFlow.hpp"
#include "core/Library/WholeExportFlow.hpp"
#include "core/Library/tests/LibraryFixture.hpp"

// The decisions behind the export views: what an included recording holds, and the stages of an
// export of the whole library over the real library model with a scripted window.
namespace tallowmere::library {
namespace {

namespace fs = std::filesystem;
using exportfixtures::FakeExportLibrary;
using exportfixtures::FixedDiskSpace;
using exportfixtures::writeFile;
using FlowStage = WholeExportStage;

TEST(ExportHolds, NamesTheTracksTheScreenAndTheCameraThatComeAlong) {
  using M = ExportHolds::Main;
  // One row: the files and image count that go in, and the value that must come out. The constant
  // 100 passed beside them appears in no expected value.
  struct Case {
    const char* what;
    std::vector<fs::path> files;
    std::int64_t images;
    ExportHolds holds;
  };
  const fs::path r = "/r";
  // Tracks are counted by the .caf ending, and the words for them stop at two. Three tracks with a
  // screen video therefore fall back to M::video, as does a lone mic.m4a, which counts as no track
  // at all. The image count is carried through, except in the first row: without recording files
  // the 3 images become 0.
  const std::vector<Case> cases = {
      {"no recording files: only the transcript, images or not", {}, 3, {M::noRecording, false, 0}},
      {"one track", {r / "mic.caf"}, 0, {M::track, false, 0}},
      {"two tracks", {r / "mic.caf", r / "system.caf"}, 0, {M::tracks, false, 0}},
      {"one track and the screen", {r / "mic.caf", r / "screen.mp4"}, 0, {M::trackVideo, false, 0}},
      {"two tracks and the screen", {r / "mic.caf", r / "system.caf", r / "screen.mp4"}, 2, {M::all, false, 2}},
      {"three tracks and the screen",
       {r / "a.caf", r / "b.caf", r / "c.caf", r / "screen.mp4"},
       0,
       {M::video, false, 0}},
      {"a track in another format is no track", {r / "mic.m4a"}, 0, {M::video, false, 0}},
      {"a camera video adds the camera", {r / "mic.caf", r / "camera.mp4"}, 1, {M::track, true, 1}},
      {"a screen video only counts by its exact name", {r / "mic.caf", r / "old screen.mp4"}, 0, {M::track, false, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportHolds::of({c.files, c.images, 100}), c.holds) << c.what;
}

// The window as a script: the folders the chooser answers with, and what the flow asked of it.
struct ExportFlowsWindow final : WholeExportFlow::Host {
  std::deque<std::optional<fs::path>> answers;
  std::vector<std::string> calls;
  std::vector<fs::path> revealed;
  void presentWindow() override { calls.push_back("present"); }
  void closeWindow() override { calls.push_back("close"); }
  // The call is noted before any answer is given, so a cancelled choice is in the record too. A
  // nullopt in the queue means cancel, and so does an empty queue, which lets a test leave out the
  // last answer.
  std::optional<fs::path> chooseFolder(const std::string& suggestedName) override {
    calls.push_back("choose " + suggestedName);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void reveal(const fs::path& folder) override { revealed.push_back(folder); }
};

class WholeExportFlowTest : public LibraryTest {
 protected:
  // The base fixture and make() run first; the fixed disk and the fake library are put into app
  // after them, and before a test starts a flow.
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    app->env.files.disk = disk;
    app->exports = library;
  }

  void addRecord(const std::string& name, int day) {
    RecordRow row;
    // The id is derived from the name, so two records in the library at once need different names.
    // The name is also the title and the folder under Recordings.
    row.id = base::UUID::nameBased(base::UUID{}, name);
    row.title = name;
    // One day is 86,400,000 ms, so day 1 starts at 1,700,086,400,000 and records of different days
    // never share a start.
    row.startedAt = Timestamp{1'700'000'000'000 + day * 86'400'000LL, 0};
    row.state = RecordRow::State::failed;  // exported without a transcript to read
    row.folderPath = (root / "Recordings" / name).string();
    fs::create_directories(row.folder());
    writeFile(row.folder() / "mic.caf", 40);
    // Counted by its size: what an export of its transcript needs at least.
    writeFile(row.folder() / "record-transcript.json", 100);
    library->rows.push_back(row);
  }

  // Runs the main queue and takes the run's progress, as the window does, until the condition holds.
  bool until(const std::function<bool()>& condition) {
    // The steady clock keeps the limit free of changes to the system time. The 60 seconds only end
    // a wait that would hang: the condition is looked at first, so one that already holds returns
    // true without draining anything.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      main.drain();
      if (flow) flow->takeProgress();
      // The second look skips the sleep when the drain or the progress just taken has met the
      // condition.
      if (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Listening begins before start(), so that the first change of stage is heard as well. The
  // function returns nothing because ASSERT_TRUE can only stand in a void function.
  void startFlow() {
    flow = WholeExportFlow::make(model, window);
    flowHeard = flow->changed.listen([this] { stages.push_back(flow->stage()); });
    flow->start();
    ASSERT_TRUE(until([&] { return !flow->stage().is<FlowStage::Reading>(); }));
  }

  // The order of these members matters: they are built from top to bottom, and transcripts takes
  // ownWrites, storeClock and locks, while library takes transcripts. Moving one above what it is
  // built from would hand over an object not yet made.
  base::ManualClock storeClock;
  OwnWrites ownWrites{storeClock};
  base::FileLocks locks;
  TranscriptStore transcripts{ownWrites, storeClock, locks};
  std::shared_ptr<FakeExportLibrary> library = std::make_shared<FakeExportLibrary>(transcripts);
  std::shared_ptr<FixedDiskSpace> disk = std::make_shared<FixedDiskSpace>();
  ExportFlowsWindow window;
  std::shared_ptr<WholeExportFlow> flow;
  base::Observation flowHeard;
  std::vector<FlowStage> stages;
};

TEST_F(WholeExportFlowTest, GoesThroughItsStagesAsTheChoicesAndTheRunDecide) {
  const fs::path elsewhere = root / "elsewhere";
  const fs::path used = elsewhere / "used";
  writeFile(used / "a.txt", 1);
  // One path through the flow. After the first choice the stage must meet settled, then the
  // optional second press is made, and the stage must at last meet ends. Rows without a second
  // press name the same stage twice.
  struct Case {
    const char* what;
    int records;
    std::optional<std::int64_t> free;
    std::vector<std::optional<fs::path>> answers;
    std::function<void()> then;  // a second press, once the first choice has settled
    std::function<bool(const FlowStage&)> settled;
    std::function<bool(const FlowStage&)> ends;
    bool windowOpen;
  };
  // Turns a sample stage into a predicate. Only the sample's type is used, so the values inside it
  // play no part.
  const auto is = [](auto sample) { return [](const FlowStage& stage) { return stage.is<decltype(sample)>(); }; };
  const std::vector<Case> cases = {
      {"an empty library", 0, std::nullopt, {}, nullptr, is(FlowStage::Empty{}), is(FlowStage::Empty{}), true},
      {"the chooser cancelled closes the export",
       2,
       std::nullopt,
       {std::nullopt},
       nullptr,
       is(FlowStage::Before{}),
       is(FlowStage::Before{}),
       false},
      {"a folder in the recordings is refused",
       2,
       std::nullopt,
       {root / "Recordings" / "x"},
       nullptr,
       is(FlowStage::RefusedRecordingsFolder{}),
       is(FlowStage::RefusedRecordingsFolder{}),
       true},
      {"a folder that holds something is refused by the run",
       2,
       std::nullopt,
       {used},
       nullptr,
       is(FlowStage::RefusedNotEmpty{}),
       is(FlowStage::RefusedNotEmpty{}),
       true},
      {"refused, then another folder: written",
       2,
       std::nullopt,
       {root / "Recordings" / "x", elsewhere / "b"},
       [&] { flow->chooseFolder(); },
       is(FlowStage::RefusedRecordingsFolder{}),
       is(FlowStage::Finished{}),
       true},
      {"too little room",
       2,
       10,
       {elsewhere / "c"},
       nullptr,
       is(FlowStage::NotEnoughSpace{}),
       is(FlowStage::NotEnoughSpace{}),
       true},
      {"too little room, then transcripts only",
       2,
       10,
       {elsewhere / "d"},
       [&] {
         // The limit has to go before the second press: each transcript counts 100 bytes, so even
         // two transcripts alone would not fit in 10.
         disk->free.reset();
         flow->transcriptsOnly();
       },
       is(FlowStage::NotEnoughSpace{}),
       is(FlowStage::Finished{}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Names are the first six letters of the case and a number, as in "too li0". Cases that begin
    // alike thus reuse ids and folders, and clearing the rows keeps a record from being listed
    // twice.
    library->rows.clear();
    for (int n = 0; n < c.records; ++n) addRecord(std::string(c.what).substr(0, 6) + std::to_string(n), n);
    disk->free = c.free;
    window = {};
    window.answers.assign(c.answers.begin(), c.answers.end());
    startFlow();
    // With no records the flow reaches Empty from reading alone, so the chooser is not opened for
    // that case.
    if (c.records > 0) {
      ASSERT_TRUE(flow->stage().is<FlowStage::Before>());
      EXPECT_EQ(flow->stage().as<FlowStage::Before>()->plan.records, c.records);
      flow->chooseFolder();
    }
    ASSERT_TRUE(until([&] { return c.settled(flow->stage()) && !flow->stage().is<FlowStage::Running>(); }));
    if (c.then) c.then();
    // A second press may set a new run going, so its end is awaited too. Where the stage already
    // fits, this returns at once.
    ASSERT_TRUE(until([&] { return c.ends(flow->stage()); }));
    EXPECT_EQ(flow->windowOpen(), c.windowOpen);
    // Runs that finish are checked further: each record counts as written, and the export's JSON
    // file stands in the folder the stage names.
    if (const auto* finished = flow->stage().as<FlowStage::Finished>()) {
      EXPECT_EQ(finished->written, c.records);
      EXPECT_TRUE(fs::exists(finished->folder / "Tallowmere export.json"));
    }
  }
}

TEST_F(WholeExportFlowTest, KeepsTheIncludeChoiceOnlyWhenAFolderIsFirstChosen) {
  addRecord("one", 1);
  // Stored before startFlow(), because the flow takes its starting value from the settings.
  settingsStore->setBoolean(false, "wholeExportIncludesRecordings");
  startFlow();
  EXPECT_FALSE(flow->includeRecordings()) << "the window starts from the stored choice";
  flow->setIncludeRecordings(true);
  EXPECT_FALSE(model->output().wholeExportIncludesRecordings()) << "nothing stored by the checkbox alone";
  // A single answer is queued for two presses. The first meets the refused folder, which still
  // stores the choice; the second finds the queue empty and so counts as cancelled.
  window.answers = {root / "Recordings" / "refused"};
  flow->chooseFolder();
  EXPECT_TRUE(model->output().wholeExportIncludesRecordings());
  ASSERT_TRUE(flow->stage().is<FlowStage::RefusedRecordingsFolder>());
  flow->setIncludeRecordings(false);
  flow->chooseFolder();  // Choose Another, cancelled: the window closes, the choice stays as first kept
  EXPECT_TRUE(model->output().wholeExportIncludesRecordings());
  EXPECT_FALSE(flow->windowOpen());
  EXPECT_EQ(window.calls.back(), "close");
}

TEST_F(WholeExportFlowTest, ShowsTheRunsProgressOnlyWhileItRunsAndStopsWhenCancelled) {
  for (int n = 0; n < 3; ++n) addRecord("rec" + std::to_string(n), n);
  const fs::path out = root / "elsewhere" / "out";
  // The run waits at the second record's folder until the test lets it go.
  std::mutex gate;
  std::condition_variable opened;
  bool reached = false, released = false;
  const fs::path second = root / "Recordings" / "rec1";
  library->onHold = [&](const fs::path& folder) {
    // Calls for other folders pass, and so do calls for rec1 while out is missing or empty.
    // Waiting that early would hold up work done before the run has written anything, with the
    // test not yet at the point where it opens the gate.
    if (folder != second || !fs::exists(out) || fs::is_empty(out)) return;
    std::unique_lock lock(gate);
    reached = true;
    opened.notify_all();
    // The wait gives up the mutex, so the test can read reached and set released. The condition
    // guards against stray wake-ups and lets later calls through once released is true.
    opened.wait(lock, [&] { return released; });
  };
  startFlow();
  window.answers = {out};
  flow->chooseFolder();
  ASSERT_TRUE(flow->stage().is<FlowStage::Running>());
  ASSERT_TRUE(until([&] {
    // The run sets reached on its own thread, so it is read under the same mutex.
    std::lock_guard lock(gate);
    return reached;
  }));
  ASSERT_TRUE(until([&] {
    const auto* running = flow->stage().as<FlowStage::Running>();
    return running && running->progress.done == 1;
  }));
  // With rec1 held at the gate the numbers stand still: one of three records done.
  EXPECT_EQ(flow->stage(), (FlowStage{FlowStage::Running{{1, 3, std::nullopt}}}));
  // Asked for while the run is still held, so the request is in place before the run can go on.
  // Opening the gate first could let the third record begin.
  flow->cancel();
  EXPECT_TRUE(flow->windowOpen()) << "Cancel only asks the run to stop";
  {
    std::lock_guard lock(gate);
    released = true;
  }
  opened.notify_all();
  ASSERT_TRUE(until([&] { return flow->stage().is<FlowStage::Stopped>(); }));
  // The record whose writing began is finished; the third is not begun.
  EXPECT_EQ(flow->stage(), (FlowStage{FlowStage::Stopped{{2, 3, out, 0}}}));
  flow->takeProgress();
  EXPECT_TRUE(flow->stage().is<FlowStage::Stopped>()) << "no report brings the running stage back";
  EXPECT_TRUE(fs::exists(out / "Tallowmere export.json"));
  flow->showFolder();
  EXPECT_EQ(window.revealed, std::vector<fs::path>{out});
  flow->done();
  EXPECT_FALSE(flow->windowOpen());
}

}  // namespace
}  // namespace tallowmere::library
