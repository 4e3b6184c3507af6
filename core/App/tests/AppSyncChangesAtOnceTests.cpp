// Changes at once between two computers of one account: B holds the service's long poll of the
// account's changes, so a record A makes, and its deletion, are listed on B as soon as A's pass has
// sent them, long before B's own poll of five minutes would look.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iostream>

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/RecordPlayerLink.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/tests/SyncEngineProbe.hpp"

namespace appmodeltest {
namespace {

// A is this fixture's model, B a second one on a data folder, settings and secrets of its own,
// both on one double and one main thread. Each computer's sync loop runs as in the program, with
// the program's poll of 300 s.
class ChangesAtOnceTest : public AppModelTest {
 protected:
  void TearDown() override {
    library.reset();
    const std::weak_ptr<AppModel> released = modelB;
    modelB.reset();
    main.drain();
    EXPECT_TRUE(released.expired());
    AppModelTest::TearDown();
    fake->releaseHolds();
  }

  void signInBoth() {
    settingsStore->setBoolean(true, "syncOn");
    auto env = environment();
    env.account.service = fake;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    signUpOnTheDouble(model->account(), *fake, email, password);
    acceptTerms();
    model->sync().startSync();
    ASSERT_TRUE(probeOf(model->sync()).syncEngine());

    settingsB->setBoolean(true, "syncOn");
    auto envB =
        AppEnvironment::make(root / "dataB", settingsB, secretsB, std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                             AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    envB.recording.capture = std::make_shared<FakeEngine>();
    envB.clock = std::make_shared<SystemClock>(clock);
    envB.files.folders = access;
    envB.files.trash = std::make_shared<FolderTrash>(root / "TrashB");
    envB.account.service = fake;
    modelB = AppModel::make(envB, main, {transcriptions, sender, nullptr, nullptr});
    std::optional<AccountOutcome> outcome;
    modelB->account().signIn(email, password, [&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(*outcome, AccountOutcome::done());
    modelB->sync().startSync();
    ASSERT_TRUE(probeOf(modelB->sync()).syncEngine());
    // B's first pass is over and its loop waits out its poll, holding the long poll meanwhile.
    drainUntil([&] {
      auto engine = probeOf(modelB->sync()).syncEngine();
      return engine->looks().nextLookAt.has_value() && probeOf(*engine).watchesChanges() && holdsOfB() > 0;
    });
  }

  // Long polls B has asked for so far.
  std::size_t holdsOfB() const {
    std::size_t held = 0;
    for (const auto& request : fake->requests())
      if (request.path.starts_with("/v1/changes/wait")) ++held;
    return held;
  }

  // Blocking work of the sync actors runs off the main thread, which keeps answering them.
  template <typename Work>
  auto offMain(Work work) {
    auto done = std::async(std::launch::async, std::move(work));
    drainUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return done.get();
  }

  bool listedOnB(const base::UUID& id) const {
    const auto& rows = modelB->records().storeSnapshot().records;
    return std::ranges::any_of(rows, [&](const RecordRow& row) { return row.id == id; });
  }

  // Waits until B lists (or no longer lists) the record, and says how long that took after A's pass.
  void waitOnB(const base::UUID& id, bool listed, std::chrono::steady_clock::time_point sent, const char* what) {
    drainUntil([&] { return listedOnB(id) == listed; });
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    std::cout << "[ figure ] " << what << " on A, listed on B " << took.count() << " ms after A's pass\n";
  }

  const std::string email = "grace@example.org";
  const std::string password = "correct horse battery";
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
  std::shared_ptr<MemoryStore> settingsB = std::make_shared<MemoryStore>();
  std::shared_ptr<SecretStore> secretsB = std::make_shared<MemorySecretStore>();
  std::shared_ptr<AppModel> modelB;
  std::shared_ptr<LibraryModel> library;
};

TEST_F(ChangesAtOnceTest, ARecordAndItsDeletionMadeOnAAreListedOnBWithoutWaitingForBsPoll) {
  ASSERT_NO_FATAL_FAILURE(signInBoth());

  start();
  const auto id = model->recording().session()->id();
  record(1.0);
  model->recording().finishRecording();
  model->records().waitForStore();
  ASSERT_TRUE(offMain([&] { return probeOf(model->sync()).syncEngine()->pass().has_value(); }));
  ASSERT_NO_FATAL_FAILURE(waitOnB(id, true, std::chrono::steady_clock::now(), "a record made"));

  library = LibraryModel::make(
      std::make_shared<LiveLibraryApp>(model, main, std::make_shared<RecordPlayerLink>(model->player())));
  main.drain();
  ASSERT_TRUE(library->records().deletionsSync());
  library->records().deleteRecord(id);
  main.drain();
  model->records().waitForStore();
  ASSERT_TRUE(offMain([&] { return probeOf(model->sync()).syncEngine()->pass().has_value(); }));
  ASSERT_NO_FATAL_FAILURE(waitOnB(id, false, std::chrono::steady_clock::now(), "a record deleted"));

  // B's loop sleeps its 300 s poll on the system's clock, far longer than a wait of the test may
  // last: both came through passes B was told to start.
  EXPECT_GE(holdsOfB(), 3u) << "held again after each change";
}

}  // namespace
}  // namespace appmodeltest
