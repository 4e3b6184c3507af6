// Two computers of one account whose clocks disagree: A's runs two hours fast. Concurrent edits
// are still settled by each computer's own stamps, so A's edit wins over one B made later; B, whose
// edit lost, is told, and keeps its version beside the record to take back.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Environment/tests/RecordingNotifier.hpp"
#include "core/Library/ConflictCopies.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/RecordPlayerLink.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/DoubleAccounts.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace appmodeltest {
namespace {

// The test's clock read `ahead` later: a computer whose date and time are set wrong.
class ClockSkewAheadClock final : public base::Clock {
 public:
  ClockSkewAheadClock(std::shared_ptr<const base::Clock> clock, Duration ahead)
      : clock_(std::move(clock)), ahead_(ahead) {}
  WallTime now() const override { return clock_->now() + std::chrono::duration_cast<WallTime::duration>(ahead_); }
  Duration uptime() const override { return clock_->uptime(); }
  Duration continuousUptime() const override { return clock_->continuousUptime(); }

 private:
  std::shared_ptr<const base::Clock> clock_;
  Duration ahead_;
};

class ClockSkewTest : public AppModelTest {
 protected:
  void TearDown() override {
    libraryA.reset();
    libraryB.reset();
    const std::weak_ptr<AppModel> released = modelB;
    modelB.reset();
    main.drain();
    EXPECT_TRUE(released.expired());
    AppModelTest::TearDown();
  }

  // A signs up on a clock two hours fast and sends a record; B, on the right time, signs in and
  // takes it in. Each sync pass runs when the test says, so that the two edits below meet.
  void recordOnFastAAndTakeInOnB() {
    settingsStore->setBoolean(true, "syncOn");
    auto env = environment();
    const auto fast = std::make_shared<ClockSkewAheadClock>(clock, std::chrono::hours(2));
    env.clock = std::make_shared<SystemClock>(fast);
    env.account.service = fake;
    env.account.syncRunsOnItsOwn = false;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    std::optional<AccountOutcome> outcome;
    model->account().startSignUp(email, password, password, [&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    outcome.reset();
    model->account().completeSignUp(fake->account().latestCode(email).value_or(""),
                                    [&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(*outcome, AccountOutcome::done());
    model->account().recoveryKey().confirmRecoveryKeyKept();
    acceptTerms();
    model->sync().startSync();
    ASSERT_TRUE(probeOf(model->sync()).syncEngine());

    start();
    recordID = model->recording().session()->id();
    record(1.0);
    model->recording().finishRecording();
    model->records().waitForStore();
    ASSERT_TRUE(passOf(*model));

    settingsB->setBoolean(true, "syncOn");
    auto envB =
        AppEnvironment::make(root / "dataB", settingsB, secretsB, std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                             AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    envB.recording.capture = std::make_shared<FakeEngine>();
    envB.clock = std::make_shared<SystemClock>(clock);
    envB.files.folders = access;
    envB.files.trash = std::make_shared<FolderTrash>(root / "TrashB");
    envB.account.service = fake;
    envB.account.syncRunsOnItsOwn = false;
    envB.notifier = notifierB;
    modelB = AppModel::make(envB, main, {transcriptions, sender, nullptr, nullptr});
    outcome.reset();
    modelB->account().signIn(email, password, [&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(*outcome, AccountOutcome::done());
    modelB->sync().startSync();
    ASSERT_TRUE(probeOf(modelB->sync()).syncEngine());
    ASSERT_TRUE(passOf(*modelB));
    modelB->records().waitForStore();
    ASSERT_TRUE(titleOn(*modelB).has_value()) << "B took the record in";

    libraryA = libraryOf(model);
    libraryB = libraryOf(modelB);
  }

  std::shared_ptr<LibraryModel> libraryOf(const std::shared_ptr<AppModel>& computer) {
    auto library = LibraryModel::make(
        std::make_shared<LiveLibraryApp>(computer, main, std::make_shared<RecordPlayerLink>(computer->player())));
    main.drain();
    return library;
  }

  // A whole pass of the computer's sync, off the main thread, which keeps answering it.
  std::optional<SyncPassOutcome> passOf(AppModel& computer) {
    auto done = std::async(std::launch::async, [&]() -> std::optional<SyncPassOutcome> {
      auto outcome = probeOf(computer.sync()).syncEngine()->pass();
      if (outcome) return *outcome;
      // Which failure ended it, for the person reading a failed run.
      std::visit(
          [](const auto& failure) {
            using Failure = std::decay_t<decltype(failure)>;
            if constexpr (std::is_same_v<Failure, SyncStop>)
              ADD_FAILURE() << "the pass stopped: " << static_cast<int>(failure);
            else if constexpr (std::is_same_v<Failure, ServiceError>)
              ADD_FAILURE() << "the pass met a service error of kind " << failure.index();
            else
              ADD_FAILURE() << "the pass met a file error";
          },
          outcome.error());
      return std::nullopt;
    });
    drainUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return done.get();
  }

  std::optional<std::string> titleOn(AppModel& computer) const {
    for (const auto& row : computer.records().storeSnapshot().records)
      if (row.id == recordID) return row.title;
    return std::nullopt;
  }

  void renameOn(LibraryModel& library, AppModel& computer, const std::string& title) {
    library.openRecord().renameRecord(recordID, title);
    drainUntil([&] {
      computer.records().waitForStore();
      return titleOn(computer) == title;
    });
  }

  std::vector<AppNotification::EditKeptAside> toldOf(const RecordingNotifier& notifier) const {
    std::vector<AppNotification::EditKeptAside> told;
    for (const auto& shown : notifier.shown())
      if (auto kept = std::get_if<AppNotification::EditKeptAside>(&shown.value)) told.push_back(*kept);
    return told;
  }

  const std::string email = "grace@example.org";
  const std::string password = "correct horse battery";
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
  std::shared_ptr<MemoryStore> settingsB = std::make_shared<MemoryStore>();
  std::shared_ptr<SecretStore> secretsB = std::make_shared<MemorySecretStore>();
  std::shared_ptr<RecordingNotifier> notifierB = std::make_shared<RecordingNotifier>();
  std::shared_ptr<AppModel> modelB;
  std::shared_ptr<LibraryModel> libraryA;
  std::shared_ptr<LibraryModel> libraryB;
  base::UUID recordID;
};

TEST_F(ClockSkewTest, TheSlowComputersLaterEditLosesToTheFastOnesAndItIsToldAndKeptAside) {
  ASSERT_NO_FATAL_FAILURE(recordOnFastAAndTakeInOnB());

  // A minute on, A renames first; B renames 22 seconds later, before either has sent its change.
  clock->advance(std::chrono::minutes(1));
  renameOn(*libraryA, *model, "Budget review");
  clock->advance(std::chrono::seconds(22));
  renameOn(*libraryB, *modelB, "Budget review, final");

  const auto sentByA = passOf(*model);
  ASSERT_TRUE(sentByA);
  EXPECT_EQ(sentByA->sent, 1) << "A's new title went";
  const auto metOnB = passOf(*modelB);  // B's change meets A's, stamped two hours later: A's wins
  ASSERT_TRUE(metOnB);
  EXPECT_EQ(metOnB->conflictsKept, 1);
  modelB->records().waitForStore();

  EXPECT_EQ(titleOn(*modelB), "Budget review") << "settled by the computers' own stamps";
  const auto told = toldOf(*notifierB);
  ASSERT_EQ(told.size(), 1u) << "B is told its edit lost";
  EXPECT_EQ(told.front().recordingID, recordID);
  EXPECT_FALSE(told.front().deletedElsewhere);
  // Named by whichever of the two titles the record's row held when the news reached the main thread.
  EXPECT_TRUE(told.front().name == "Budget review" || told.front().name == "Budget review, final") << told.front().name;
  EXPECT_TRUE(toldOf(*notifier).empty()) << "A's edit lost nothing";

  // B's own version waits beside the record, and taking it back makes it the record's again.
  libraryB->openRecord().select(recordID);
  main.drain();
  const auto copies = libraryB->openRecord().conflictCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies.front().thisComputersEdit);
  ASSERT_TRUE(libraryB->openRecord().takeBack(copies.front()));
  drainUntil([&] {
    modelB->records().waitForStore();
    return titleOn(*modelB) == "Budget review, final";
  });
}

}  // namespace
}  // namespace appmodeltest
