// The account's roads from end to end, against the service double: every key is made, sealed and
// opened for real, and the double holds only what the service would.
#include <gtest/gtest.h>

#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"
#include "core/AccountModel/tests/AccountModelProbe.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::accounttests;
using RoadCase = AccountOutcome::Case;

const std::string roadEmail = "zoe@example.org";
const std::string roadPassword = "correct horse battery";

// Puts a fresh FakeService behind the fixture's account model for each test. `client` and `fake`
// share that one double; `fake` keeps its full type, so a test can read the mailed codes, the
// request log and the stored bytes directly.
class AccountRoads : public AccountModelTest {
 protected:
  void SetUp() override {
    AccountModelTest::SetUp();
    // The double tells time by the fixture's clock, through a pointer the lambda holds itself.
    fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
    client = fake;
  }

  AccountOutcome run(const std::function<void(AccountModel::Done)>& start) { return outcome(start); }

  // Signs a new account up on this computer; the code comes from the double's mail.
  void signUp() {
    // The spaces before the address are deliberate: the code is looked up under the bare address
    // just below, so they must not become part of the account's address.
    ASSERT_EQ(run([&](auto done) { model->startSignUp("  " + roadEmail, roadPassword, roadPassword, done); }),
              AccountOutcome::done());
    auto code = fake->account().latestCode(roadEmail);
    ASSERT_TRUE(code);
    ASSERT_EQ(run([&](auto done) { model->completeSignUp(*code, done); }), AccountOutcome::done());
  }
  // Counts over the double's whole request log and matches any part of the path, so a test that
  // cares about one step takes the count before it and compares afterwards.
  int requestsTo(const std::string& pathPart) {
    int count = 0;
    for (const auto& request : fake->requests())
      if (request.path.find(pathPart) != std::string::npos) ++count;
    return count;
  }

  std::shared_ptr<FakeService> fake;
};

TEST_F(AccountRoads, SignUpKeepsTheKeyAndASignInOnThisComputerOpensIt) {
  make();
  ASSERT_EQ(run([&](auto done) { model->startSignUp(roadEmail, roadPassword, roadPassword, done); }),
            AccountOutcome::done());
  EXPECT_EQ(model->codeEmail(), roadEmail);
  // A wrong code must not end the sign-up: the mailed code still completes it below.
  EXPECT_EQ(run([&](auto done) { model->completeSignUp("000000", done); }), AccountOutcome::of(RoadCase::codeWrong));
  auto code = fake->account().latestCode(roadEmail);
  ASSERT_TRUE(code);
  ASSERT_EQ(run([&](auto done) { model->completeSignUp(*code, done); }), AccountOutcome::done());

  EXPECT_EQ(model->state(), AccountState::signedInWith(false));
  EXPECT_TRUE(probeOf(*model).keyPresent());
  EXPECT_EQ(model->codeEmail(), std::nullopt);
  ASSERT_TRUE(model->recoveryKey().pendingRecoveryKey());
  EXPECT_EQ(model->recoveryKey().hasRecoveryKeyCopy(), true);
  // Vectors compare element by element, so the order of the kinds counts here as well as their
  // presence.
  EXPECT_EQ(model->session()->keyCopies,
            (std::vector<KeyCopyKind>{KeyCopyKind::password, KeyCopyKind::recovery, KeyCopyKind::recoveryKey}));
  ASSERT_TRUE(model->accountKey());
  const auto key = *model->accountKey();
  // std::search answers the end iterator when the sequence is missing, so equality with end()
  // means that neither the password nor the raw account key appears in what the double stores.
  auto stored = fake->account().storedBytes(roadEmail);
  auto password = base::bytesOf(roadPassword);
  EXPECT_EQ(std::search(stored.begin(), stored.end(), password.begin(), password.end()), stored.end());
  EXPECT_EQ(std::search(stored.begin(), stored.end(), key.bytes().begin(), key.bytes().end()), stored.end());

  // Taken before the confirmation, so that the requests made during sign-up do not count against
  // it.
  auto copiesBefore = requestsTo("recovery-key-copy");
  model->recoveryKey().confirmRecoveryKeyKept();
  // Runs what the confirmation left on the main queue before its effects are checked.
  main.drain();
  EXPECT_EQ(model->recoveryKey().pendingRecoveryKey(), std::nullopt);
  EXPECT_TRUE(model->session()->recoveryKeyGivenAt);
  EXPECT_EQ(requestsTo("recovery-key-copy"), copiesBefore) << "the service holds the copy since sign-up";

  finish([&](auto done) { model->signOut(done); });
  EXPECT_EQ(model->state(), AccountState::noAccount());
  EXPECT_EQ(fake->account().liveSessions(roadEmail), 0);
  ASSERT_EQ(run([&](auto done) { model->signIn(roadEmail, roadPassword, done); }), AccountOutcome::done());
  ASSERT_TRUE(model->accountKey());
  // Equal to the key copied out before the sign-out, so the sign-in opened the existing account
  // key and did not make another.
  EXPECT_EQ(*model->accountKey(), key);
  EXPECT_EQ(run([&](auto done) { model->signIn(roadEmail, roadPassword, done); }),
            AccountOutcome::of(RoadCase::refused))
      << "signed in already";
}

TEST_F(AccountRoads, AResetByEMailLocksTheRecordsUntilTheRecoveryKeyUnlocksThem) {
  make();
  signUp();
  // Both keys are copied out now: confirming clears the pending recovery key and signing out drops
  // the held account key, yet both are needed further down.
  auto key = *model->accountKey();
  auto recoveryKey = *model->recoveryKey().pendingRecoveryKey();
  model->recoveryKey().confirmRecoveryKeyKept();
  finish([&](auto done) { model->signOut(done); });

  const std::string newPassword = "a new and long password";
  ASSERT_EQ(run([&](auto done) { model->startEmailReset(roadEmail, done); }), AccountOutcome::done());
  auto code = fake->account().latestCode(roadEmail);
  ASSERT_TRUE(code);
  ASSERT_EQ(run([&](auto done) { model->completeEmailReset(*code, newPassword, newPassword, done); }),
            AccountOutcome::done());
  // True here means locked: the reset gives a session, but the account key stays closed because
  // neither the mailed code nor the new password opens an existing copy of it.
  EXPECT_EQ(model->state(), AccountState::signedInWith(true));
  EXPECT_EQ(model->accountKey(), nullptr);
  // The reset happened in this same run, so unlocking needs no password, and the call below passes
  // none. The next test covers the case after a relaunch.
  EXPECT_FALSE(model->needsPasswordToUnlock());

  // Emptied so that the comparison below sees just what unlocking reports, not what sign-up and
  // reset reported earlier.
  callbacks.clear();
  ASSERT_EQ(run([&](auto done) { model->unlock(recoveryKey.grouped().text(), std::nullopt, done); }),
            AccountOutcome::done());
  EXPECT_EQ(model->state(), AccountState::signedInWith(false));
  ASSERT_TRUE(model->accountKey());
  EXPECT_EQ(*model->accountKey(), key);
  EXPECT_EQ(callbacks, std::vector<std::string>{"recordsOpened"});

  // The new password now opens the key on another sign-in.
  finish([&](auto done) { model->signOut(done); });
  keys = std::make_shared<FakeKeychainCloud::LocalOnly>();  // another computer
  make();
  ASSERT_EQ(run([&](auto done) { model->signIn(roadEmail, newPassword, done); }), AccountOutcome::done());
  ASSERT_TRUE(model->accountKey());
  // Still the key from sign-up, now reached with the new password and an empty keyring: unlocking
  // must have left the service a copy that this password opens.
  EXPECT_EQ(*model->accountKey(), key);
}

TEST_F(AccountRoads, AfterARelaunchUnlockingAsksForThePasswordAgain) {
  make();
  signUp();
  // Kept by value, since the recovery key is no longer pending once it is confirmed.
  auto recoveryKey = *model->recoveryKey().pendingRecoveryKey();
  model->recoveryKey().confirmRecoveryKeyKept();
  finish([&](auto done) { model->signOut(done); });
  const std::string newPassword = "a new and long password";
  ASSERT_EQ(run([&](auto done) { model->startEmailReset(roadEmail, done); }), AccountOutcome::done());
  ASSERT_EQ(run([&](auto done) {
              model->completeEmailReset(*fake->account().latestCode(roadEmail), newPassword, newPassword, done);
            }),
            AccountOutcome::done());

  make();  // the kept keys are gone with the process
  EXPECT_EQ(model->state(), AccountState::signedInWith(true));
  ASSERT_TRUE(model->needsPasswordToUnlock());
  EXPECT_EQ(run([&](auto done) { model->unlock(recoveryKey.grouped().text(), roadPassword, done); }),
            AccountOutcome::of(RoadCase::currentPasswordWrong))
      << "the old password";
  // The refusal changes nothing: the records stay locked, the session stays, and the same recovery
  // key works next with the right password.
  EXPECT_EQ(model->state(), AccountState::signedInWith(true));
  ASSERT_EQ(run([&](auto done) { model->unlock(recoveryKey.grouped().text(), newPassword, done); }),
            AccountOutcome::done());
  EXPECT_EQ(model->state(), AccountState::signedInWith(false));
  EXPECT_TRUE(model->accountKey());
}

TEST_F(AccountRoads, PasswordChangeAndRecoveryWithTheRecoveryKey) {
  make();
  signUp();
  auto key = *model->accountKey();
  auto recoveryKey = *model->recoveryKey().pendingRecoveryKey();
  model->recoveryKey().confirmRecoveryKeyKept();
  const std::string changed = "the changed long password";
  EXPECT_EQ(run([&](auto done) { model->changePassword("not the password", changed, changed, done); }),
            AccountOutcome::of(RoadCase::currentPasswordWrong));
  EXPECT_TRUE(model->session()) << "a wrong password does not sign the person out";
  ASSERT_EQ(run([&](auto done) { model->changePassword(roadPassword, changed, changed, done); }),
            AccountOutcome::done());
  finish([&](auto done) { model->signOut(done); });

  // Forgotten: the recovery key, typed in lower case with hyphens, sets a third password.
  std::string typed = recoveryKey.grouped().text();
  // For example, a group pair "AB CD" is typed as "ab-cd", so recovery has to accept either case
  // and either separator. The cast to unsigned char is needed because std::tolower is undefined
  // for negative char values.
  for (auto& c : typed) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string third = "a third long password";
  // An empty keyring, as on another computer, so the account key can come back only through the
  // recovery key.
  keys = std::make_shared<FakeKeychainCloud::LocalOnly>();
  make();
  ASSERT_EQ(run([&](auto done) { model->recover(roadEmail, typed, third, third, done); }), AccountOutcome::done());
  ASSERT_TRUE(model->accountKey());
  EXPECT_EQ(*model->accountKey(), key);
  EXPECT_TRUE(probeOf(*model).keyPresent());
  finish([&](auto done) { model->signOut(done); });
  // The second password worked until the recovery; afterwards it is refused and the third one
  // signs in.
  EXPECT_EQ(run([&](auto done) { model->signIn(roadEmail, changed, done); }),
            AccountOutcome::of(RoadCase::passwordWrong));
  EXPECT_EQ(run([&](auto done) { model->signIn(roadEmail, third, done); }), AccountOutcome::done());
}

TEST_F(AccountRoads, AReplacedRecoveryKeyWhoseAnswerWasLostIsSettledAfterARelaunch) {
  make();
  signUp();
  model->recoveryKey().confirmRecoveryKeyKept();
  // The double carries the change out but loses its answer, so the model cannot tell from the call
  // itself whether the new key arrived.
  fake->changeKnobs([](DoubleKnobs& knobs) { knobs.commitThenDropAnswer = true; });
  auto made = await<KeyReplacement>([&](auto answer) { model->recoveryKey().replaceRecoveryKey(answer); });
  ASSERT_TRUE(made.isMade()) << "found on the service by the check";
  auto shown = await<ShownRecoveryKey>([&](auto answer) { model->recoveryKey().showRecoveryKey(answer); });
  // The key shown from the service's copy is the one just made, so the replacement did take effect
  // there.
  EXPECT_EQ(shown.key, made.made);

  make();  // quit before the person confirmed they kept the new key
  // Nothing is pending straight after the relaunch; the key returns only when settling has run.
  EXPECT_EQ(model->recoveryKey().pendingRecoveryKey(), std::nullopt);
  finish([&](auto done) { model->recoveryKey().settlePendingRecoveryKey(done); });
  EXPECT_EQ(model->recoveryKey().pendingRecoveryKey(), made.made);
  // A key settled after a relaunch waits for the current password, and it is still known to
  // replace an older one. Proving the password below lifts that wait.
  EXPECT_TRUE(model->recoveryKey().pendingKeyNeedsProof());
  EXPECT_TRUE(model->recoveryKey().pendingKeyReplacesOld());
  ASSERT_EQ(run([&](auto done) { model->proveCurrentPassword(roadPassword, done); }), AccountOutcome::done());
  EXPECT_FALSE(model->recoveryKey().pendingKeyNeedsProof());
}

TEST_F(AccountRoads, DeletingTheAccountTakesTheKeyAndOnRequestTheLocalData) {
  make();
  signUp();
  // Copied now, because the session goes with the account and the keyring is read under this id
  // afterwards.
  auto id = model->session()->accountID;
  // A wrong password must stop the deletion before anything is lost, on the service or here: the
  // account and the session are both still there.
  EXPECT_EQ(run([&](auto done) { model->deleteAccount(true, "not the password", done); }),
            AccountOutcome::of(RoadCase::currentPasswordWrong));
  EXPECT_TRUE(fake->account().hasAccount(roadEmail));
  EXPECT_TRUE(model->session());
  ASSERT_EQ(run([&](auto done) { model->deleteAccount(true, roadPassword, done); }), AccountOutcome::done());
  EXPECT_FALSE(fake->account().hasAccount(roadEmail));
  EXPECT_EQ(model->state(), AccountState::noAccount());
  // The arrow goes through the read's own result to the item within: the read works and finds no
  // key.
  EXPECT_EQ(keys->read(id)->has_value(), false);
  // Exactly one, although deletion with local data was asked for twice: the attempt with the wrong
  // password must not have touched the local data.
  EXPECT_EQ(localDeletions, 1);
  auto recorded = events();
  EXPECT_EQ(recorded.back(), "account_deleted");
}

}  // namespace
