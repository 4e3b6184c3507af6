#pragma once

// Computers of one account on the in-process service double whose clocks disagree: A signs up and
// records, the others sign in and take the record in; each sync pass runs when the test says, so
// that edits made apart meet. Tests of the core and of the windows share it.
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
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace appmodeltest {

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

// Another computer of the account: a data folder, settings, secrets and notices of its own.
struct ClockSkewComputer {
  std::shared_ptr<MemoryStore> settings = std::make_shared<MemoryStore>();
  std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::shared_ptr<AppModel> model;
  std::shared_ptr<LibraryModel> library;
};

class ClockSkewTest : public AppModelTest {
 protected:
  void TearDown() override {
    libraryA.reset();
    std::vector<std::weak_ptr<AppModel>> released;
    for (auto* computer : {&b, &c}) {
      computer->library.reset();
      released.push_back(computer->model);
      computer->model.reset();
    }
    main.drain();
    for (const auto& each : released) EXPECT_TRUE(each.expired());
    AppModelTest::TearDown();
  }

  // A signs up on a clock `ahead` of the right time and sends a record. Each sync pass runs when
  // the test says, so that the edits below meet.
  void recordOnA(std::chrono::seconds ahead) {
    settingsStore->setBoolean(true, "syncOn");
    auto env = environment();
    env.clock = std::make_shared<SystemClock>(std::make_shared<ClockSkewAheadClock>(clock, ahead));
    env.account.service = fake;
    env.account.syncRunsOnItsOwn = false;
    AppModel::Components components{transcriptions, sender, nullptr, nullptr};
    adjustA(env, components);
    model = AppModel::make(env, main, components);
    signUpOnTheDouble(model->account(), *fake, email, password);
    acceptTerms();
    model->sync().startSync();
    ASSERT_TRUE(probeOf(model->sync()).syncEngine());

    start();
    recordID = model->recording().session()->id();
    record(1.0);
    model->recording().finishRecording();
    model->records().waitForStore();
    ASSERT_TRUE(passOf(*model));
    libraryA = libraryOf(model);
  }

  // What a test changes of A's environment and components before A is made.
  virtual void adjustA(AppEnvironment&, AppModel::Components&) {}

  // Another computer on a clock `ahead` of the right time signs in and takes the record in.
  void takeInOn(ClockSkewComputer& computer, const std::string& name, std::chrono::seconds ahead) {
    computer.settings->setBoolean(true, "syncOn");
    auto env = AppEnvironment::make(root / ("data" + name), computer.settings, computer.secrets,
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    env.recording.capture = std::make_shared<FakeEngine>();
    env.clock = std::make_shared<SystemClock>(std::make_shared<ClockSkewAheadClock>(clock, ahead));
    env.files.folders = access;
    env.files.trash = std::make_shared<FolderTrash>(root / ("Trash" + name));
    env.account.service = fake;
    env.account.syncRunsOnItsOwn = false;
    env.notifier = computer.notifier;
    computer.model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    std::optional<AccountOutcome> outcome;
    computer.model->account().signIn(email, password, [&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(*outcome, AccountOutcome::done());
    computer.model->sync().startSync();
    ASSERT_TRUE(probeOf(computer.model->sync()).syncEngine());
    ASSERT_TRUE(passOf(*computer.model));
    computer.model->records().waitForStore();
    ASSERT_TRUE(titleOn(*computer.model).has_value()) << name << " took the record in";
    computer.library = libraryOf(computer.model);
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
    // What the pass posted before it ended (the news of an edit kept aside above all) may have come
    // after the drain that saw it end: one more drain takes it in before the test looks.
    main.drain();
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

  // The copies of this computer's own edits that the record's History offers to take back.
  std::vector<ConflictCopy> ownCopiesOn(LibraryModel& library) {
    library.openRecord().select(recordID);
    main.drain();
    std::vector<ConflictCopy> own;
    for (const auto& copy : library.openRecord().conflictCopies())
      if (copy.thisComputersEdit) own.push_back(copy);
    return own;
  }

  const std::string email = "grace@example.org";
  const std::string password = "correct horse battery";
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
  ClockSkewComputer b, c;
  std::shared_ptr<LibraryModel> libraryA;
  base::UUID recordID;
};

}  // namespace appmodeltest
