#include "core/App/AppRecording.hpp"
#include "core/App/LiveLibraryApp.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "core/App/tests/AppModelFixture.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Export/WholeExportValues.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryRecords.hpp"

namespace appmodeltest {
namespace {

// The library over the running program: a recording made end to end shows as a row, and the
// recording under way never does.
TEST_F(AppModelTest, TheLibraryListsWhatTheProgramRecorded) {
  launch();
  acceptTerms();
  model->apply(model->store().scan(std::nullopt, false, ScanTrigger::launch));
  auto app = std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>());
  auto library = LibraryModel::make(app);

  start();
  const auto id = model->recording().session()->id();
  record(2.0);
  EXPECT_FALSE(library->records().offersStartRecording());
  EXPECT_EQ(app->runningRecordingID(), id);
  model->waitForStore();
  EXPECT_TRUE(library->records().rows().empty()) << "the recording under way is not listed";

  model->recording().finishRecording();
  model->waitForStore();
  main.drain();
  auto rows = library->records().rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, id);
  EXPECT_EQ(rows[0].state, LibraryRowState{LibraryRowState::Waiting{}});
  EXPECT_TRUE(library->records().offersStartRecording());
  EXPECT_EQ(library->libraryMessage(), std::nullopt);
  ASSERT_TRUE(library->records().listedRecord(id));
  EXPECT_EQ(app->readTranscript(library->records().listedRecord(id)->folder()), std::nullopt) << "not transcribed yet";
}

// Details the library writes reach the store's row at once, before any scan is taken in.
TEST_F(AppModelTest, AnEditOfTheDetailsReachesTheStoreWithoutAScan) {
  launch();
  acceptTerms();
  model->apply(model->store().scan(std::nullopt, false, ScanTrigger::launch));
  start();
  const auto id = model->recording().session()->id();
  record(1.0);
  model->recording().finishRecording();
  model->waitForStore();
  main.drain();
  auto library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));

  ASSERT_TRUE(library->changeDetails(id, [](RecordingDetails& details) { details.title = "Budget review"; }));
  // The main queue is not run: a scan could not have reached the store.
  auto row = model->recordStore()->record(id);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title, "Budget review");
}

// The library's exports raise the application model's counters, which the diagnostics read;
// each step is announced to the model's observers.
TEST_F(AppModelTest, TheLibrarysExportsAreCountedInTheApplicationsState) {
  launch();
  acceptTerms();
  model->apply(model->store().scan(std::nullopt, false, ScanTrigger::launch));
  start();
  record(1.0);
  model->recording().finishRecording();
  model->waitForStore();
  main.drain();
  auto app = std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>());
  auto library = LibraryModel::make(app);
  ASSERT_EQ(library->records().rows().size(), 1u);

  // Runs a whole export to its end, as long as a busy machine needs.
  const auto exportWhole = [&](const fs::path& into) {
    bool done = false;
    library->output().runWholeExport(
        into, false, std::nullopt, [](const WholeExportProgress&) {}, [&](const WholeExportOutcome&) { done = true; });
    ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
      main.drain();
      return done;
    }));
  };
  // Exports completed, failed, that included recordings; the last whole export's records; whole
  // exports stopped.
  using Counters = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::optional<std::int64_t>, std::int64_t>;
  struct Step {
    const char* what;
    std::function<void()> act;
    Counters after;
  };
  const std::vector<Step> steps = {
      {"a folder export, with the recording", [&] { app->countExportWritten(true); }, {1, 0, 1, std::nullopt, 0}},
      {"a file export, without it", [&] { app->countExportWritten(false); }, {2, 0, 1, std::nullopt, 0}},
      {"a failed export", [&] { app->countExportFailed(); }, {2, 1, 1, std::nullopt, 0}},
      {"a whole export that wrote the one record", [&] { exportWhole(root / "whole"); }, {2, 1, 1, 1, 0}},
      {"a whole export that could not make its folder",
       [&] {
         std::ofstream(root / "a file") << "x";
         exportWhole(root / "a file" / "whole");
       },
       {2, 1, 1, 0, 1}},
      {"a whole export refused for lack of space keeps the last count",
       [&] { app->countWholeExport(std::nullopt, true); },
       {2, 1, 1, 0, 2}},
  };
  int announced = 0;
  auto observation = model->changeNotifier().observe([&] { ++announced; });
  for (const Step& step : steps) {
    announced = 0;
    step.act();
    main.drain();
    const AppModelState& state = model->state();
    EXPECT_EQ((Counters{state.exportsCompleted, state.exportsFailed, state.recordingsIncluded,
                        state.lastWholeExportRecords, state.wholeExportsStopped}),
              step.after)
        << step.what;
    EXPECT_GT(announced, 0) << step.what;
  }
}

TEST_F(AppModelTest, TheLibrarysSpeakerResetsAreCountedInTheApplicationsState) {
  launch();
  LiveLibraryApp app(model, main, std::make_shared<NoLibraryPlayer>());
  int announced = 0;
  auto observation = model->changeNotifier().observe([&] { ++announced; });
  for (std::int64_t resets = 1; resets <= 2; ++resets) {
    app.countSpeakerReset();
    main.drain();
    EXPECT_EQ(model->state().speakerResets, resets);
  }
  EXPECT_GT(announced, 0);
}

TEST_F(AppModelTest, TheLibrarysTimerRunsItsActionOnTheMainQueue) {
  launch();
  LiveLibraryApp app(model, main, std::make_shared<NoLibraryPlayer>());
  bool ran = false;
  bool onMain = false;
  app.later(std::chrono::seconds(0), [&] {
    ran = true;
    onMain = main.isMainThread();
  });
  // The timer's own thread hands the action over; on a busy machine that may take a while.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ran && std::chrono::steady_clock::now() < deadline) {
    main.drain();
    if (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(ran);
  EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace appmodeltest
