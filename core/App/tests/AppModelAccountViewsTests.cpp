// What the account views read of the application model, over a real account model signed up on
// the service double.
#include <gtest/gtest.h>

#include "core/Account/AccountKeyStore.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace appmodeltest {
namespace {

const std::string viewsEmail = "ada@example.org";
const std::string viewsPassword = "correct horse battery";

// Adds to the application model's fixture an in-process service and the steps to a signed-up
// account. A test first puts in place what an earlier run would have left, then launches, then
// signs up; settings or keys set after the launch would not stand for an earlier run.
class AppModelAccountViewsTest : public AppModelTest {
 protected:
  void launchWithService() {
    auto env = environment();
    env.account.service = fake;
    // A key store given outlives the run, as this computer's keyring would.
    if (keys) env.account.accountKeys = keys;
    // Keeps hold of this launch's event queue, so that a test which launches twice reads the
    // events of the latest run.
    events = env.events;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  }

  // Turns a call that answers through a callback into a plain result by draining the main queue
  // until the answer arrives. If none came, the result is a refusal, which fails a comparison with
  // success.
  AccountOutcome awaitOutcome(const std::function<void(AccountModel::Done)>& start) {
    std::optional<AccountOutcome> outcome;
    start([&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    return outcome.value_or(AccountOutcome::of(AccountOutcome::Case::refused));
  }

  // Walks the whole sign-up: start it, read the mailed code straight from the service double,
  // complete it, then confirm that the recovery key was kept. A failed assertion leaves only this
  // helper, and the calling test carries on.
  void signUp() {
    auto& account = model->account();
    ASSERT_EQ(awaitOutcome([&](auto done) { account.startSignUp(viewsEmail, viewsPassword, viewsPassword, done); }),
              AccountOutcome::done());
    const auto code = fake->account().latestCode(viewsEmail);
    ASSERT_TRUE(code);
    ASSERT_EQ(awaitOutcome([&](auto done) { account.completeSignUp(*code, done); }), AccountOutcome::done());
    account.recoveryKey().confirmRecoveryKeyKept();
    main.drain();
  }

  // Sync was left on by an earlier run. Turning it on by hand answers the question as well.
  void syncLeftOn() { settingsStore->setBoolean(true, "syncOn"); }

  // Reads the fixture's clock, so service and model agree on the time.
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
  // Empty unless a test sets it before launching; then both launches of that test share one store.
  std::shared_ptr<AccountKeyStore> keys;
};

// Brings the conditions in one at a time, so that each refusal has a single cause: first no
// account, then no accepted terms, and at the end sync switched off.
TEST_F(AppModelAccountViewsTest, TheRecordingsQuestionIsWantedOnlyWhenEverythingHoldsAndUntilAnswered) {
  syncLeftOn();
  launchWithService();
  EXPECT_FALSE(model->sync().recordingsSheetWanted()) << "no account";
  signUp();
  EXPECT_FALSE(model->sync().recordingsSheetWanted()) << "terms not accepted";
  acceptTerms();
  EXPECT_TRUE(model->sync().recordingsSheetWanted());

  // A stored text that names no answer still asks.
  settingsStore->setString("perhaps", "recordingsSyncAnswer");
  EXPECT_TRUE(model->sync().recordingsSheetWanted());

  model->account().sync().setSync(false);
  main.drain();
  EXPECT_FALSE(model->sync().recordingsSheetWanted()) << "sync off";
}

TEST_F(AppModelAccountViewsTest, NotNowSwitchesSyncOffAndYesKeepsItAndEitherIsAskedOnce) {
  // The question is settled by one answer, so each answer gets a new service, new settings and a
  // new model. With the old settings kept, the second round would find the first answer stored.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "not now");
    fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
    settingsStore = std::make_shared<MemoryStore>();
    model.reset();
    main.drain();
    syncLeftOn();
    launchWithService();
    signUp();
    acceptTerms();
    ASSERT_TRUE(model->sync().recordingsSheetWanted());
    // Observed from here on, after sign-up and terms, so that what is counted comes from the
    // answer.
    int told = 0;
    auto observation = model->changeNotifier().observe([&] { ++told; });

    model->sync().answerRecordingsSync(yes);
    main.drain();
    EXPECT_FALSE(model->sync().recordingsSheetWanted());
    EXPECT_GT(told, 0) << "the views hear that the question is settled";
    EXPECT_EQ(model->account().sync().syncOn(), yes);
    EXPECT_EQ(settingsStore->string("recordingsSyncAnswer"), yes ? "yes" : "no");
    const auto names = eventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "recordings_sync_answered"), names.end());
    // A yes is also recorded as a granted consent to sync.
    if (yes) {
      ASSERT_TRUE(model->consent().syncRecord());
      EXPECT_EQ(model->consent().syncRecord()->state, marlowgate::ConsentState::granted);
    }
  }
}

TEST_F(AppModelAccountViewsTest, SignedInTheUsageAnswerIsTheAccountsAndFollowsItsChanges) {
  launchWithService();
  acceptTerms();
  signUp();
  ASSERT_TRUE(model->consent().usageOn());

  model->setUsageReporting(false);
  // Waits for both sides, since the answer has to reach the account and this computer's own
  // consent.
  drainUntil([&] { return fake->account().usageReportingOf(viewsEmail) == false && !model->consent().usageOn(); });

  // Changed on the account elsewhere: the privacy tab's reading takes it over.
  fake->account().setUsageReportingOf(viewsEmail, true);
  model->followAccountUsage(false);
  drainUntil([&] { return model->consent().usageOn(); });

  // The service out of reach: the account keeps its answer and so does this computer.
  fake->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  // Both answers are expected to stay as they were, so there is no new value to wait for; the
  // change notice is what shows that the attempt has ended.
  int told = 0;
  auto observation = model->changeNotifier().observe([&] { ++told; });
  model->setUsageReporting(false);
  drainUntil([&] { return told > 0; });
  fake->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = false; });
  EXPECT_EQ(fake->account().usageReportingOf(viewsEmail), true);
  EXPECT_TRUE(model->consent().usageOn());
}

TEST_F(AppModelAccountViewsTest, ALaunchSignedInFollowsTheAccountsUsageAnswerAndCountsAsSignedIn) {
  // Set before the first launch, so the session saved there is found by the second one.
  keys = std::make_shared<LocalOnlyAccountKeyStore>();
  launchWithService();
  acceptTerms();
  signUp();
  ASSERT_TRUE(model->consent().usageOn());
  // Turned off on the account from another computer while this one was not running.
  fake->account().setUsageReportingOf(viewsEmail, false);
  // The first model is gone and its queued work drained before the next launch, as if the program
  // had quit.
  model.reset();
  main.drain();

  launchWithService();
  ASSERT_TRUE(model->account().session()) << "the session outlives the run";
  // This computer still holds its old answer here, which shows that the launch below is what
  // brings the account's answer over.
  ASSERT_TRUE(model->consent().usageOn());
  model->lifecycle().appDidLaunch(false);
  std::optional<QueuedEvent> daily;
  // The event and the changed consent may come in either order, so the wait ends only when both
  // are there.
  drainUntil([&] {
    for (const auto& queued : events->queued())
      if (queued.name == "daily_state") daily = queued;
    return daily && !model->consent().usageOn();
  });
  ASSERT_TRUE(daily);
  EXPECT_EQ(daily->properties.at("signedIn"), marlowgate::JSONValue(true));
}

TEST_F(AppModelAccountViewsTest, SignedOutTheUsageAnswerIsThisComputersAlone) {
  launchWithService();
  acceptTerms();
  model->setUsageReporting(false);
  main.drain();
  EXPECT_FALSE(model->consent().usageOn());
  // No request at all reached the service, so the answer was settled on this computer.
  EXPECT_TRUE(fake->requests().empty());
  EXPECT_EQ(model->sync().peopleSharingCount(), 0);
}

}  // namespace
}  // namespace appmodeltest
