#include "core/Library/LiveLibraryApp.hpp"

#include <gtest/gtest.h>

#include "core/App/tests/AppModelFixture.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"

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
  const auto id = model->session()->id();
  record(2.0);
  EXPECT_FALSE(library->offersStartRecording());
  EXPECT_EQ(app->runningRecordingID(), id);
  model->waitForStore();
  EXPECT_TRUE(library->rows().empty()) << "the recording under way is not listed";

  model->finishRecording();
  model->waitForStore();
  main.drain();
  auto rows = library->rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, id);
  EXPECT_EQ(rows[0].state, LibraryRowState{LibraryRowState::Waiting{}});
  EXPECT_TRUE(library->offersStartRecording());
  EXPECT_EQ(library->libraryMessage(), std::nullopt);
  ASSERT_TRUE(library->listedRecord(id));
  EXPECT_EQ(app->readTranscript(library->listedRecord(id)->folder()), std::nullopt) << "not transcribed yet";
}

// Details the library writes reach the store's row at once, before any scan is taken in.
TEST_F(AppModelTest, AnEditOfTheDetailsReachesTheStoreWithoutAScan) {
  launch();
  acceptTerms();
  model->apply(model->store().scan(std::nullopt, false, ScanTrigger::launch));
  start();
  const auto id = model->session()->id();
  record(1.0);
  model->finishRecording();
  model->waitForStore();
  main.drain();
  auto library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));

  ASSERT_TRUE(library->changeDetails(id, [](RecordingDetails& details) { details.title = "Budget review"; }));
  // The main queue is not run: a scan could not have reached the store.
  auto row = model->recordStore()->record(id);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title, "Budget review");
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
