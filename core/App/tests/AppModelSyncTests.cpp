// The sync switch's half in the application model: no engine without an account key, the
// recording-file sync and its downloader made and dropped with the engine, and the questions about
// held deletions asked and answered off the main thread.
#include <gtest/gtest.h>

#include "core/App/tests/AppModelFixture.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/Sync/HeldDeletionQuestion.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace appmodeltest {
namespace {

using tallowmere::HeldDeletion;
using tallowmere::HeldDeletionQuestion;

TEST_F(AppModelTest, SyncStartsOnlyForASignedInAccountWithItsKey) {
  launch();
  ASSERT_TRUE(model->recordStore());
  model->startSync();
  EXPECT_EQ(model->syncEngine(), nullptr);
  model->stopSync();  // nothing to stop: no harm
  EXPECT_EQ(model->syncEngine(), nullptr);
}

TEST_F(AppModelTest, HeldDeletionsAreAskedAboutAndAnsweredOffTheMainThread) {
  launch();
  auto store = model->recordStore();
  ASSERT_TRUE(store);
  const auto first = base::UUID::random(), second = base::UUID::random();
  for (const auto& id : {first, second})
    ASSERT_TRUE(store->holdDeletion(id, 4, HeldDeletion::Reason::many, std::nullopt, marlowgate::Timestamp{}));
  auto questions = model->heldDeletionQuestions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions.front().kind, HeldDeletionQuestion::Kind(HeldDeletionQuestion::Many{2}));
  EXPECT_EQ(questions.front().recordIDs, (std::vector<base::UUID>{first, second}));

  std::optional<std::int64_t> kept;
  model->answerHeldDeletions(questions.front(), true, [&](std::int64_t changed) { kept = changed; });
  drainUntil([&] { return kept.has_value(); });
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(model->heldDeletionQuestions().empty());
  EXPECT_EQ(store->heldDeletionCounts(), (tallowmere::RecordStore::HeldDeletionCounts{0, 2}));
}

}  // namespace
}  // namespace appmodeltest

namespace appmodeltest {
namespace {

// Signed in on the service double, with sync left on by an earlier run.
class AppModelRecordingSyncTest : public AppModelTest {
 protected:
  void launchSignedIn() {
    settingsStore->setBoolean(true, "syncOn");
    auto env = environment();
    env.service = fake;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    auto& account = model->account();
    std::optional<tallowmere::AccountOutcome> outcome;
    account.startSignUp("grace@example.org", "correct horse battery", "correct horse battery",
                        [&](tallowmere::AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    outcome.reset();
    account.completeSignUp(fake->latestCode("grace@example.org").value_or(""),
                           [&](tallowmere::AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    account.confirmRecoveryKeyKept();
    main.drain();
  }
  std::shared_ptr<tallowmere::FakeService> fake =
      std::make_shared<tallowmere::FakeService>([clock = clock] { return clock->now(); });
};

TEST_F(AppModelRecordingSyncTest, TheRecordingFileSyncAndTheDownloaderLiveExactlyAsLongAsSync) {
  launchSignedIn();
  model->startSync();
  ASSERT_TRUE(model->syncEngine());
  ASSERT_TRUE(model->recordingSync());
  ASSERT_TRUE(model->recordingFetch());
  // Both actors keep one journal, one facts cache and one status cell.
  const auto& engine = model->syncEngine()->setup();
  const auto& recordings = model->recordingSync()->setup().syncSetup;
  EXPECT_EQ(recordings.passes, engine.passes);
  EXPECT_EQ(recordings.files, engine.files);
  EXPECT_EQ(recordings.recordingsSending, engine.recordingsSending);
  EXPECT_EQ(model->recordingSync()->setup().partSize, 8'388'608);

  model->account().setSync(false);
  main.drain();
  EXPECT_FALSE(model->syncEngine());
  EXPECT_FALSE(model->recordingSync());
  EXPECT_FALSE(model->recordingFetch());
  EXPECT_TRUE(model->downloadedRecordings());  // the folder of copies needs only the store
}

TEST_F(AppModelRecordingSyncTest, RecordingFilesGoOnlyAfterTheAnswerYes) {
  launchSignedIn();
  model->startSync();
  ASSERT_TRUE(model->recordingSync());
  const auto& allowed = model->recordingSync()->setup().allowed;
  EXPECT_FALSE(allowed());
  model->answerRecordingsSync(true);
  EXPECT_TRUE(allowed());
}

}  // namespace
}  // namespace appmodeltest
