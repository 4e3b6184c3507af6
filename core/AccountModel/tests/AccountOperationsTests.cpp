// The account operations over a scripted service: the orders of calls, what each leaves behind,
// and the rules between operations that overlap.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "base/Base64.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"
#include "core/AccountModel/tests/AccountModelProbe.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::accounttests;
using OpCase = AccountOutcome::Case;

// Drives the account model against a scripted service and checks what each operation returns,
// stores, reports and asks of the service. Tests seed the stores and machine names first, then
// build the model with make(), then start an operation and wait for its outcome. serve() installs
// the answers of an ordinary sign-in, and tests replace single handlers after it to bend one step.
// Handlers that must overlap with other work post items to the main queue, so the order in which
// that queue is run decides which side wins. Loops that reuse a store or service replace it first,
// because a leftover session or call count would change the next round.
class AccountOperations : public AccountModelTest {
 protected:
  // The service of one account whose password is `password`.
  void serve(const TestAccount& account, bool stale = false) {
    // The handlers installed here hold the account by reference, so it must outlive every call
    // they answer.
    service->onSignInParameters = [&account](const std::string&) {
      return ServiceResult<SignInParameters>(SignInParameters{account.salt, KDFParameters::standard()});
    };
    // The password itself never arrives here: the secret derived from it with the salt is
    // compared, and a mismatch gives the 401 a wrong password would. The stale flag reaches the
    // model both in this answer and in the keys.
    service->onSignIn = [this, &account, stale](const std::string& email, const base::Bytes& secret) {
      if (secret != account.signInSecret())
        return ServiceResult<SignedIn>(std::unexpected(ScriptedService::refusal(401, "account.sign_in_refused")));
      return ServiceResult<SignedIn>(SignedIn{serviceSession("access-1", "refresh-1"), account.id, email, stale});
    };
    service->onKeys = [&account, stale](const std::string&) { return ServiceResult<ServiceKeys>(account.keys(stale)); };
  }
  AccountOutcome signIn(const TestAccount& account, const std::string& password) {
    // The model reports through the done callback, and outcome() waits for that, so tests can
    // treat a sign-in as one blocking step.
    return outcome([&](auto done) { model->signIn(account.email, password, done); });
  }
};

TEST_F(AccountOperations, SignInOpensThePasswordCopyAndKeepsTheKey) {
  TestAccount account("correct horse battery");
  serve(account);
  make();
  EXPECT_EQ(signIn(account, "correct horse battery"), AccountOutcome::done());
  // The argument tells whether the account is locked: false means the account key was opened, true
  // means signed in without it.
  EXPECT_EQ(model->state(), AccountState::signedInWith(false));
  ASSERT_TRUE(model->accountKey());
  EXPECT_EQ(*model->accountKey(), account.key);
  EXPECT_TRUE(probeOf(*model).keyPresent());
  EXPECT_EQ(items().session(), model->session());
  // The order is forced by the data. The salt is needed to derive the sign-in secret, and only the
  // sign-in yields the access token with which the keys are read.
  EXPECT_EQ(service->calls(), (std::vector<std::string>{"signInParameters", "signIn", "keys"}));
  EXPECT_EQ(events(), std::vector<std::string>{"account_signed_in"});
}

// This computer is described to the service by the name the person gave it, so that the account's
// list of devices tells two computers apart; without one, copies of one virtual machine (all "vm")
// are told apart by their user; a name the service's rule refuses gives way.
TEST_F(AccountOperations, ThisComputerIsNamedAsThePersonNamesIt) {
  struct Case {
    const char* pretty;
    const char* host;
    const char* user;
    const char* model;
    // Empty means the device is sent with no model name at all, not with an empty one.
    std::optional<std::string> sent;
  };
  // Sixty characters pass the service's rule alone, but ", Ada" makes them 65, which does not, so
  // the host is sent without the user.
  const std::string longHost(60, 'h');
  // The rows walk down the choices in order: the given name, host with user, host alone, the
  // hardware model, then nothing. A candidate that is empty or breaks the rule hands over to the
  // next one, so "Zoë" costs only the user part and leaves "vm".
  const std::vector<Case> cases{
      {"Study Desktop", "study", "Ada", "OptiPlex 7010", "Study Desktop"},
      {"Ada’s Laptop", "ada-laptop", "Ada", "OptiPlex 7010", "ada-laptop, Ada"},  // the apostrophe breaks the rule
      {"", "vm", "Ada Lovelace", "OptiPlex 7010", "vm, Ada Lovelace"},
      {"", "vm", "bo", "OptiPlex 7010", "vm, bo"},  // the same host for another user
      {"", "vm", "Zoë", "OptiPlex 7010", "vm"},     // a user's name the rule refuses
      {"", "kitchen", "", "OptiPlex 7010", "kitchen"},
      {"", "", "Ada", "OptiPlex 7010", "OptiPlex 7010"},
      {"", longHost.c_str(), "Ada", "", longHost},  // too long with the user
      {"", "", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    machine.modelIdentifier = c.model;
    machineNames = {c.pretty, c.host, c.user};
    TestAccount account("correct horse battery");
    // Installed anew for each row, because the handlers refer to that row's own account.
    serve(account);
    make();
    ASSERT_EQ(signIn(account, "correct horse battery"), AccountOutcome::done()) << c.host << " " << c.user;
    const auto device = service->signedInDevice();
    ASSERT_TRUE(device) << c.host << " " << c.user;
    EXPECT_EQ(device->model, c.sent) << c.pretty << " / " << c.host << " / " << c.user;
    model->signOut();
    // Signing out finishes later on the main queue. The stores are shared by all rows, so a
    // session still held here would make the next row's sign-in refused.
    main.runUntil([&] { return !model->state().signedIn; });
  }
}

TEST_F(AccountOperations, ASignInThatFindsTheCopyStaleLocksAndKeepsThePasswordKeys) {
  TestAccount account("correct horse battery");
  serve(account, true);
  make();
  // A stale copy does not fail the sign-in: the password was right and the session is kept, only
  // the account key stays closed.
  EXPECT_EQ(signIn(account, "correct horse battery"), AccountOutcome::done());
  EXPECT_EQ(model->state(), AccountState::signedInWith(true));
  EXPECT_EQ(model->accountKey(), nullptr);
  EXPECT_FALSE(model->needsPasswordToUnlock()) << "the kept keys unlock without the password";
  // No key was opened, so none is recorded as belonging to this account. A later unlock sets the
  // mark.
  EXPECT_EQ(items().keyMark(), std::nullopt);
}

TEST_F(AccountOperations, ASessionThisComputerWillNotKeepIsSignedOutOnTheService) {
  TestAccount account("correct horse battery");
  struct Row {
    const char* name;
    // Run after serve(), it replaces the keys answer, so in each row the service has already
    // opened a session when the failure comes.
    std::function<void()> script;
    AccountOutcome outcome;
  };
  const Row rows[] = {
      {"the keys cannot be read",
       [&] { service->onKeys = [](const std::string&) { return ScriptedService::unreachable<ServiceKeys>(); }; },
       AccountOutcome::of(OpCase::unreachable)},
      {"no password copy",
       [&] {
         // The sign-in secret was accepted, yet without a password copy there is nothing to open
         // the account key with, and the person is told the password is wrong.
         service->onKeys = [&](const std::string&) {
           auto keys = account.keys();
           keys.passwordCopy.reset();
           return ServiceResult<ServiceKeys>(keys);
         };
       },
       AccountOutcome::of(OpCase::passwordWrong)},
      {"a copy of another account",
       [&] {
         // This copy was sealed for a different account, so the keys derived from this password
         // cannot open it. It ends like a missing copy.
         service->onKeys = [&](const std::string&) { return ServiceResult<ServiceKeys>(TestAccount("x").keys()); };
       },
       AccountOutcome::of(OpCase::passwordWrong)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new service per row starts the call counts at zero, so the single sign-out below belongs
    // to this row.
    service = std::make_shared<ScriptedService>();
    serve(account);
    // Must follow serve(), which sets the keys handler too and would otherwise overwrite the row's
    // script.
    row.script();
    make();
    EXPECT_EQ(signIn(account, "correct horse battery"), row.outcome);
    EXPECT_EQ(model->session(), std::nullopt);
    EXPECT_EQ(items().session(), std::nullopt);
    EXPECT_EQ(service->count("signOut"), 1);
    // The sign-out carries the token of the session just opened, although the model never adopted
    // that session and holds none itself.
    EXPECT_EQ(service->tokens().back(), "access-1");
  }
}

TEST_F(AccountOperations, KeptKeyBytesStayOnlyWhenTheyAreTheOpenedKey) {
  TestAccount account("correct horse battery");
  serve(account);
  // In the first round the bytes already on this computer are the account's key; in the second
  // they are another key stored under the same account ID. Both must end with the key the password
  // copy opened.
  for (bool same : {true, false}) {
    SCOPED_TRACE(same);
    // Both stores are new each round, since the session kept by the first would refuse the second
    // sign-in.
    keys = std::make_shared<FakeKeychainCloud::LocalOnly>();
    secrets = std::make_shared<MemorySecretStore>();
    auto other = AccountKey::make();
    // Written before make(), as if left from an earlier run.
    ASSERT_TRUE(keys->write(account.id, same ? account.key.bytes() : other.bytes()));
    make();
    EXPECT_EQ(signIn(account, "correct horse battery"), AccountOutcome::done());
    ASSERT_TRUE(model->accountKey());
    EXPECT_EQ(*model->accountKey(), account.key) << "other bytes would hide the key for good";
  }
}

TEST_F(AccountOperations, NoWayInAdoptsAnotherAccountOverTheOneSignedIn) {
  TestAccount first("correct horse battery");
  keep(sessionOf(first));
  keepKey(first);
  // The service would accept this sign-in, so a refusal can only come from the model.
  serve(first);
  make();
  // Three of the four name the account that is already signed in, with its right password or
  // recovery key where one is asked for. Even those are turned away: a held session has to end
  // before any way in can start.
  const std::pair<const char*, std::function<void(AccountModel::Done)>> operations[] = {
      {"sign-in", [&](auto done) { model->signIn(first.email, "correct horse battery", done); }},
      {"sign-up",
       [&](auto done) { model->startSignUp("new@example.org", "a long password", "a long password", done); }},
      {"recovery",
       [&](auto done) {
         model->recover(first.email, first.recoveryKey.grouped().text(), "a long password", "a long password", done);
       }},
      {"reset by e-mail", [&](auto done) { model->startEmailReset(first.email, done); }},
  };
  for (const auto& [name, start] : operations) {
    SCOPED_TRACE(name);
    EXPECT_EQ(outcome(start), AccountOutcome::of(OpCase::refused));
  }
  // The refusal is decided before any request, so no salt is fetched and no mail or session is
  // caused on the service.
  EXPECT_TRUE(service->calls().empty());
  EXPECT_EQ(model->session()->accountID, first.id);
}

TEST_F(AccountOperations, ALocalEndDuringASignInWins) {
  TestAccount account("correct horse battery");
  serve(account);
  make();
  // The person signs out while the keys are being read: the end reaches the main thread first.
  service->onKeys = [&](const std::string&) {
    // Posted before the keys answer is returned, so the end stands in the queue ahead of whatever
    // the sign-in posts with that answer.
    main.post([this] { model->endLocally(); });
    return ServiceResult<ServiceKeys>(account.keys());
  };
  // The sign-in had every answer it needed, but the account was ended since it began. It reports
  // refused instead of bringing the session back.
  EXPECT_EQ(signIn(account, "correct horse battery"), AccountOutcome::of(OpCase::refused));
  EXPECT_EQ(model->state(), AccountState::noAccount());
  EXPECT_EQ(items().session(), std::nullopt);
  EXPECT_EQ(service->count("signOut"), 1) << "the session the service opened is not left live";
}

TEST_F(AccountOperations, UnlockingWithKeptKeysSealsACopyTheServicesSecretMatches) {
  TestAccount account("correct horse battery");
  serve(account, true);
  make();
  // This sign-in leaves the account locked while keeping the keys derived from the password with
  // account.salt. The unlock below depends on those.
  ASSERT_EQ(signIn(account, "correct horse battery"), AccountOutcome::done());
  // Meanwhile the password was reset elsewhere: the service's salt is no longer the sign-in's.
  service->onSignInParameters = [](const std::string&) {
    // A random salt makes any new derivation differ from the kept keys, so the checks on what is
    // sent would fail if the model derived again from the password.
    return ServiceResult<SignInParameters>(SignInParameters{base::randomBytes(16), KDFParameters::standard()});
  };
  // The recovery key opens the account key from this copy, and the token returned with it
  // authorises the password replacement.
  service->onRecoveryOpen = [&](const std::string&, const base::Bytes&) {
    return ServiceResult<RecoveryOpened>(RecoveryOpened{account.recoveryCopy, account.id.text() + ".token"});
  };
  std::optional<NewPassword> sent;
  std::optional<std::string> recoveryToken;
  // Starts as true so that the later check passes only if the handler ran and was given no current
  // password.
  bool currentGiven = true;
  service->onReplacePassword = [&](const std::string&, const NewPassword& password,
                                   const std::optional<std::string>& token, const std::optional<base::Bytes>& current) {
    sent = password;
    recoveryToken = token;
    currentGiven = current.has_value();
    return ServiceDone{};
  };
  service->onKeys = [&](const std::string&) {
    auto keys = account.keys();
    keys.recoveryKeyCopy = *account.key.sealRecoveryKey(account.recoveryKey, account.id);
    return ServiceResult<ServiceKeys>(keys);
  };
  // Drops what the sign-in reported, so only the unlock's callbacks are compared.
  callbacks.clear();
  // The password handed over here is wrong on purpose. The kept keys take precedence, and it must
  // influence nothing.
  EXPECT_EQ(outcome([&](auto done) { model->unlock(account.recoveryKey.grouped().text(), "ignored", done); }),
            AccountOutcome::done());
  ASSERT_TRUE(sent);
  // Salt, sign-in secret and sealed copy must come from one derivation. If they were mixed, the
  // service would accept a password whose keys could not open the copy, or the reverse.
  EXPECT_EQ(sent->salt, account.salt);
  EXPECT_EQ(sent->signInSecret, account.signInSecret());
  EXPECT_TRUE(
      AccountKey::unwrap(sent->passwordCopy, account.passwordKeys.unlockingKey, account.id, KeyCopyKind::password));
  EXPECT_EQ(recoveryToken, account.id.text() + ".token");
  // The recovery token stands in for proof of the current password, so none is sent.
  EXPECT_FALSE(currentGiven);
  EXPECT_EQ(service->count("signIn"), 1) << "no second sign-in";
  EXPECT_EQ(model->state(), AccountState::signedInWith(false));
  EXPECT_FALSE(items().session()->passwordCopyStale);
  // The mark was empty after the stale sign-in and is set now that the key has been opened and
  // kept.
  EXPECT_EQ(items().keyMark(), account.id);
  EXPECT_TRUE(probeOf(*model).keyPresent());
  EXPECT_EQ(callbacks, std::vector<std::string>{"recordsOpened"});
}

TEST_F(AccountOperations, WhetherTheKeyIsPresentFollowsTheKeyStoresWrite) {
  TestAccount account("correct horse battery");
  // Seeds a locked session without the password keys, which a sign-in would have held in memory.
  keep(sessionOf(account, true));
  // This store does not take the key, as the storage log below shows with its status.
  keys = std::make_shared<LockedKeyStore>();
  serve(account, true);
  service->onRecoveryOpen = [&](const std::string&, const base::Bytes&) {
    return ServiceResult<RecoveryOpened>(RecoveryOpened{account.recoveryCopy, account.id.text() + ".token"});
  };
  service->onReplacePassword = [](auto&&...) { return ServiceDone{}; };
  make();
  ASSERT_TRUE(model->needsPasswordToUnlock()) << "a relaunch lost the kept keys";
  // The unlock still succeeds, because the key was opened and the service took the new copy.
  // Failing to store the key is not a failure of the operation.
  EXPECT_EQ(
      outcome([&](auto done) { model->unlock(account.recoveryKey.grouped().text(), "correct horse battery", done); }),
      AccountOutcome::done());
  // Presence follows what was really written, not what the model holds in memory, so it stays
  // false here even after a successful unlock.
  EXPECT_FALSE(probeOf(*model).keyPresent());
  auto lines = logged("storage");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "storage.secrets_unavailable status=-2"), lines.end());
}

TEST_F(AccountOperations, UnlockingWithoutKeptKeysOrPasswordNeedsThePassword) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account, true));
  serve(account, true);
  service->onRecoveryOpen = [&](const std::string&, const base::Bytes&) {
    return ServiceResult<RecoveryOpened>(RecoveryOpened{account.recoveryCopy, account.id.text() + ".t"});
  };
  make();
  // The recovery key is right and opens the account key, but with no kept keys and no password
  // there is nothing to seal a new password copy with.
  EXPECT_EQ(outcome([&](auto done) { model->unlock(account.recoveryKey.grouped().text(), std::nullopt, done); }),
            AccountOutcome::of(OpCase::currentPasswordWrong));
  // Checked before the later attempts, since the call list keeps growing. No replacement was sent,
  // so the service's copy is untouched.
  EXPECT_EQ(service->calls(), (std::vector<std::string>{"recoveryOpen", "signInParameters"}));
  EXPECT_EQ(outcome([&](auto done) { model->unlock("not a key", std::nullopt, done); }),
            AccountOutcome::of(OpCase::recoveryKeyWrong));
  EXPECT_EQ(outcome([&](auto done) { model->unlock(account.recoveryKey.grouped().text(), "a wrong password", done); }),
            AccountOutcome::of(OpCase::currentPasswordWrong));
  // None of the three failures unlocks the account or ends its session, so the person can try
  // again.
  EXPECT_EQ(model->state(), AccountState::signedInWith(true));
}

TEST_F(AccountOperations, ARefreshIsSharedOnlyByCallersWithItsToken) {
  make();
  // A plain bool is enough because the handler does not set it directly: it posts the change, and
  // the test thread makes it while running the queue.
  bool entered = false;  // main thread only
  std::promise<void> release;
  auto released = release.get_future().share();
  // Atomic because the handler runs on the threads of the callers, two of which may be in it at
  // once.
  std::atomic<int> refreshes{0};
  service->onRefresh = [&](const std::string& token) {
    // Only the first refresh is held back. The one for the other token passes straight through, so
    // it cannot block on the same promise.
    if (++refreshes == 1) {
      main.post([&] { entered = true; });  // the test thread runs this once the refresh is under way
      released.wait();
    }
    return ServiceResult<ServiceSession>(serviceSession("access-of-" + token, "next-" + token));
  };
  // Each of these is written by one thread and read only after that thread is joined.
  std::optional<ServiceResult<ServiceSession>> first, joined, other;
  // Each caller wakes the test thread once it has its answer.
  std::atomic<int> answered{0};
  std::thread a([&] {
    first = AccountModelProbe::refreshOnce(*model, "refresh-1");
    ++answered;
    // The empty item makes runUntil look at its condition again; the counter alone would not wake
    // the test thread.
    main.post([] {});
  });
  // The second caller may start only once the first refresh is under way, or it could become the
  // one that begins it.
  main.runUntil([&] { return entered; });
  std::thread b([&] {
    joined = AccountModelProbe::refreshOnce(*model, "refresh-1");
    ++answered;
    main.post([] {});
  });
  // Running exactly one item lets b find and join the refresh before it is released. Were it
  // released first, b might find none and start a third.
  main.runItems(1);  // b's look at the refresh under way
  std::thread c([&] {
    other = AccountModelProbe::refreshOnce(*model, "refresh-9");
    ++answered;
    main.post([] {});
  });
  release.set_value();
  // The callers need the main queue to finish, so it has to be run until all three have answered.
  // Joining the threads first would leave them waiting for this one.
  main.runUntil([&] { return answered == 3; });
  a.join();
  b.join();
  c.join();
  // One refresh served both callers with "refresh-1", and the caller with "refresh-9" had its own.
  // Sharing by time alone would give one, and no sharing would give three.
  EXPECT_EQ(refreshes.load(), 2);
  EXPECT_EQ(**first, **joined);
  EXPECT_EQ((*other)->accessToken, "access-of-refresh-9");
}

// Two calls refused at once: the first refreshes, and its refresh ends the session (the account is
// disabled) just after the second looked at the session and before it asked for a refresh. The
// second must not spend the refresh token again, and the end is logged once.
TEST_F(AccountOperations, ARefreshThatEndedTheSessionIsNotStartedAgainByACallThatLookedBefore) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  bool entered = false;  // main thread only
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> refreshes{0};
  service->onRefresh = [&](const std::string&) {
    if (++refreshes == 1) {
      main.post([&] { entered = true; });
      released.wait();
    }
    return ServiceResult<ServiceSession>(std::unexpected(ScriptedService::refusal(403, "account.disabled")));
  };
  make();
  // The supplier runs a call with the session's access token and, when the service answers that
  // the session expired, asks for a refresh and tries again.
  auto supply = AccountModel::tokenSupplier(model);
  std::atomic<int> answered{0};
  auto call = [&] {
    (void)supply([](const std::string&) -> ServiceDone {
      // Refuses whatever token it gets, so both callers are driven to ask for a refresh.
      return std::unexpected(ScriptedService::refusal(401, "account.session_expired"));
    });
    ++answered;
    main.post([] {});
  };
  std::thread a(call);
  // Runs the first caller's own looks at the session on the way, and leaves it blocked inside the
  // refresh. From here on the pending items can be counted exactly.
  main.runUntil([&] { return entered; });
  std::thread b(call);
  main.runItems(1);        // b's look at the session before its call
  main.waitForPending(1);  // b's look at the session after its call was refused
  // b's second look is queued but not yet run, so the item a posts after its refresh can only land
  // behind it.
  release.set_value();
  main.waitForPending(2);  // a's refresh answered: its end of the session waits behind b's look
  main.runItems(2);        // b finds the session held; then a's refresh ends it
  main.runUntil([&] { return answered == 2; });
  a.join();
  b.join();
  // b saw a session with the token already spent. A second refresh here would mean it trusted that
  // look without checking again.
  EXPECT_EQ(refreshes.load(), 1);
  EXPECT_EQ(model->session(), std::nullopt);
  EXPECT_EQ(logged("account"), std::vector<std::string>{"account.disabled"}) << "the one refresh's caller says so";
}

TEST_F(AccountOperations, SignedInCallsRenewOnceAndEndTheSessionTheServiceRefuses) {
  TestAccount account("correct horse battery");
  struct Row {
    const char* name;
    ServiceResult<ServiceSession> refreshed;
    // ServiceUnreachable doubles as the mark for a second call that succeeds: the handler below
    // answers true for it. In rows whose refresh fails, no second call is made and the value is
    // unused.
    ServiceError second;  // what the call answers with the new token
    // Empty when the call brought no answer, whether or not the session survived.
    std::optional<bool> answer;
    bool stillSignedIn;
    std::vector<std::string> callbacks;
    std::vector<std::string> tokens;
  };
  auto renewed = ServiceResult<ServiceSession>(
      ServiceSession{"access-2", std::chrono::system_clock::time_point{}, "refresh-2", base::UUID{}});
  // A 401 ends the session and reports that the service signed the person out. A disabled account
  // ends it without that report. An unreachable service proves nothing about the session, which is
  // kept.
  const Row rows[] = {
      {"renewed", renewed, ServiceUnreachable{}, true, true, {}, {"access-1", "access-2"}},
      {"retry refused",
       renewed,
       ScriptedService::refusal(401, "account.session_expired"),
       std::nullopt,
       false,
       {"syncOff", "signedOut", "signedOutByService"},
       {"access-1", "access-2"}},
      {"refresh refused",
       std::unexpected(ScriptedService::refusal(401, "account.session_expired")),
       ServiceUnreachable{},
       std::nullopt,
       false,
       {"syncOff", "signedOut", "signedOutByService"},
       {"access-1"}},
      {"account disabled",
       std::unexpected(ScriptedService::refusal(403, "account.disabled")),
       ServiceUnreachable{},
       std::nullopt,
       false,
       {"syncOff", "signedOut"},
       {"access-1"}},
      {"refresh unreachable",
       std::unexpected(ServiceError{ServiceUnreachable{}}),
       ServiceUnreachable{},
       std::nullopt,
       true,
       {},
       {"access-1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    secrets = std::make_shared<MemorySecretStore>();
    service = std::make_shared<ScriptedService>();
    keep(sessionOf(account));
    keepKey(account);
    // The settings are not replaced per row as the stores are, so sync is turned on again to give
    // each row the same start.
    settings->setBoolean(true, "syncOn");
    service->onRefresh = [&](const std::string&) { return row.refreshed; };
    service->onUsageReporting = [&](const std::string& token) -> ServiceResult<bool> {
      // The token of the kept session is always refused, so every row goes through exactly one
      // refresh.
      if (token == "access-1") return std::unexpected(ScriptedService::refusal(401, "account.session_expired"));
      if (std::holds_alternative<ServiceUnreachable>(row.second)) return true;
      return std::unexpected(row.second);
    };
    make();
    // Building the model may report too; only the callbacks of the call under test are compared.
    callbacks.clear();
    EXPECT_EQ(await<std::optional<bool>>([&](auto answer) { model->usageReporting(answer); }), row.answer);
    EXPECT_EQ(model->session().has_value(), row.stillSignedIn);
    EXPECT_EQ(callbacks, row.callbacks);
    EXPECT_EQ(service->tokens(), row.tokens);
    // Also holds for the refused retry: a second 401 right after a renewal ends the session
    // instead of starting another refresh.
    EXPECT_EQ(service->count("refresh"), 1);
    // The unreachable row is still signed in but has no answer and no new tokens, so it is left
    // out.
    if (row.stillSignedIn && row.answer) {
      EXPECT_EQ(items().session()->refreshToken, "refresh-2") << "the renewed tokens are kept";
    }
  }
}

TEST_F(AccountOperations, AWrongCredentialIsNotAnExpiredSession) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  serve(account);
  service->onProveCurrentPassword = [](const std::string&, const base::Bytes&) {
    // The status is the same 401 as for an expired session, and only the code tells them apart.
    // Judging by status would spend a refresh and send the wrong password a second time.
    return ServiceDone(std::unexpected(ScriptedService::refusal(401, "keys.current_password_wrong")));
  };
  make();
  EXPECT_EQ(outcome([&](auto done) { model->proveCurrentPassword("not my password", done); }),
            AccountOutcome::of(OpCase::refused));
  EXPECT_EQ(service->count("refresh"), 0);
  EXPECT_EQ(service->count("proveCurrentPassword"), 1);
  EXPECT_TRUE(model->session());
}

TEST_F(AccountOperations, ALocalEndDropsTheResultOfARefreshUnderWay) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  service->onUsageReporting = [](const std::string&) {
    return ServiceResult<bool>(std::unexpected(ScriptedService::refusal(401, "account.session_expired")));
  };
  service->onRefresh = [&](const std::string&) {
    // Queued before the refresh answers, so the session is already gone when the new tokens
    // arrive.
    main.post([this] { model->endLocally(); });
    return ServiceResult<ServiceSession>(serviceSession("access-2", "refresh-2"));
  };
  make();
  EXPECT_EQ(await<std::optional<bool>>([&](auto answer) { model->usageReporting(answer); }), std::nullopt);
  EXPECT_EQ(model->session(), std::nullopt);
  EXPECT_EQ(items().session(), std::nullopt) << "the ended session is not written back";
  // The call is not repeated with "access-2", because the session that token belongs to was ended
  // here.
  EXPECT_EQ(service->count("usageReporting"), 1);
}

// Leaves the sealed key with nobody: answers a fixed code and keeps what it was given.
class CapturingHandover final : public WebHandoverCall {
 public:
  std::string code = "H4ndover.code";
  std::vector<base::Bytes> sealed;
  std::vector<base::Bytes> nonces;
  bool isAvailable() const override { return true; }
  ServiceResult<std::string> makeHandover(const std::string&, const base::Bytes& key, const base::Bytes& nonce,
                                          const std::optional<base::UUID>&) override {
    // Records the sealed bytes and nonce of every handover in order, so the entry at an index
    // belongs to the address opened at that index.
    sealed.push_back(key);
    nonces.push_back(nonce);
    return code;
  }
};

TEST_F(AccountOperations, TheWebOpensWithTheKeyInTheFragmentOnly) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  make();
  EXPECT_FALSE(model->web().canOpenWeb()) << "no web address and no opener yet";
  auto handover = std::make_shared<CapturingHandover>();
  std::vector<std::string> opened;
  model->web().webHandover = handover;
  model->web().webBaseURL = "https://web.example.org";
  model->openURL = [&](const std::string& address) { opened.push_back(address); };
  // All three are needed: an available handover, the web address and something to open it with.
  ASSERT_TRUE(model->web().canOpenWeb());

  // Opened twice to show that nothing is reused: each handover gets a new sealing key and a new
  // nonce, and so a different address.
  for (int i = 0; i < 2; ++i) {
    auto outcome =
        await<WebOpenOutcome>([&](auto answer) { model->web().openWeb(std::nullopt, WebOpenSource::menu, answer); });
    EXPECT_EQ(outcome.what, WebOpenOutcome::Case::opened);
  }
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0], opened[1]);
  EXPECT_NE(handover->nonces[0], handover->nonces[1]);
  for (std::size_t i = 0; i < 2; ++i) {
    // The sealing key is what follows the last dot. The search runs from the end because the code,
    // "H4ndover.code", contains a dot itself.
    auto key = base::base64::decode(opened[i].substr(opened[i].rfind('.') + 1), base::base64::Alphabet::urlSafe);
    ASSERT_TRUE(key);
    base::Bytes plain;
    auto& box = handover->sealed[i];
    // 32 bytes of encrypted account key followed by the 16-byte authentication tag, which are
    // split apart below.
    ASSERT_EQ(box.size(), 48u);
    // The account ID in lower case is authenticated along with the key, so a box sealed for one
    // account does not open as another's, and a different spelling of the ID fails as well.
    ASSERT_TRUE(AESGCM::openAppending(*key, handover->nonces[i],
                                      base::bytesOf("tallowmere/handover/v1|" + lowerIDText(account.id)),
                                      base::ByteView(box).first(32), base::ByteView(box).last(16), plain));
    EXPECT_TRUE(std::ranges::equal(plain, account.key.bytes()));
  }
  EXPECT_EQ(model->web().lastWebOpen()->word, "opened");
  // The code must stay out of the log, since together with the address it leads to the account
  // key.
  for (const auto& line : logged("account")) EXPECT_EQ(line.find("H4ndover"), std::string::npos);

  // The slash makes this code unfit to be put in an address. The model gives up before calling the
  // opener, so the count of opened addresses stays at two.
  handover->code = "not/plain";
  auto refused =
      await<WebOpenOutcome>([&](auto answer) { model->web().openWeb(std::nullopt, WebOpenSource::menu, answer); });
  EXPECT_EQ(refused.what, WebOpenOutcome::Case::unavailable);
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace

namespace {

// A sealer that reads the account's keys through the supplier it is given, as the sharing one
// reads the partners file, and seals for one partner; or, when told to, makes no seal.
class KeyReadingSealer final : public AccountDeletionSealer {
 public:
  std::optional<AccountSeals> accountSeals(const AccountKey&, const base::UUID&, std::chrono::system_clock::time_point,
                                           const ServiceTokenSupplier& authorize) override {
    std::optional<ServiceKeys> read;
    // The supplier may run this twice, first with an expired token and then with the renewed one.
    // The keys are kept only from the run that succeeds.
    auto done = authorize([&](const std::string& token) -> ServiceDone {
      auto keys = service->account().keys(token);
      // The error is passed on unchanged, because the supplier needs it to see that the token
      // expired.
      if (!keys) return std::unexpected(keys.error());
      read = *keys;
      return {};
    });
    // A failed read and a sealer told not to seal look the same to the caller: no seals and no
    // time.
    if (!done || !read || !sealing) return std::nullopt;
    return AccountSeals{{AccountDeletionSeal{partner, base::bytesOf("seal")}}, "2026-03-01T10:00:00.000Z"};
  }

  std::shared_ptr<ServiceClient> service;
  base::UUID partner = base::UUID::random();
  bool sealing = true;
};

TEST_F(AccountOperations, ADeletionSendsItsSealsWithTheirTimeOrNeitherAndRepeatsItselfButForTheToken) {
  TestAccount account("correct horse battery");
  struct Row {
    const char* name;
    bool sealing;
    bool expectSeals;
  };
  const Row rows[] = {{"with a partner's seal", true, true}, {"without a seal", false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    secrets = std::make_shared<MemorySecretStore>();
    service = std::make_shared<ScriptedService>();
    keep(sessionOf(account));
    keepKey(account);
    serve(account);
    // The sealer's key read meets the expired token first and so makes the one refresh.
    service->onKeys = [&account](const std::string& token) -> ServiceResult<ServiceKeys> {
      if (token == "access-1") return std::unexpected(ScriptedService::refusal(401, "auth.token_expired"));
      return account.keys();
    };
    // One deletion request as the service received it, kept whole so the repeated request can be
    // compared with the first.
    struct Sent {
      std::string token;
      base::Bytes secret;
      std::vector<AccountDeletionSeal> seals;
      std::optional<std::string> sealedAt;
    };
    std::vector<Sent> sent;
    service->onDeleteAccount = [&](const std::string& token, const base::Bytes& secret,
                                   const std::vector<AccountDeletionSeal>& seals,
                                   const std::optional<std::string>& sealedAt) -> ServiceDone {
      sent.push_back({token, secret, seals, sealedAt});
      // The service rotated the session again meanwhile: this token is refused once more.
      if (sent.size() == 1) return std::unexpected(ScriptedService::refusal(401, "auth.token_expired"));
      return {};
    };
    // Each refresh hands out the next tokens: "access-2", then "access-3".
    service->onRefresh = [this, refreshes = 0](const std::string&) mutable {
      ++refreshes;
      return ServiceResult<ServiceSession>(
          serviceSession("access-" + std::to_string(refreshes + 1), "refresh-" + std::to_string(refreshes + 1)));
    };
    make();
    auto sealer = std::make_shared<KeyReadingSealer>();
    // The sealer reads through the same service, so its calls and token refusals count together
    // with the model's.
    sealer->service = service;
    // Even when told not to seal, the sealer reads the keys first, so both rows renew the token at
    // the same point.
    sealer->sealing = row.sealing;
    model->deletionSealer = sealer;
    // The tokens go in step: "access-1" fails at the key read, "access-2" reads the keys and is
    // refused at the deletion, and "access-3" completes it.
    ASSERT_EQ(outcome([&](auto done) { model->deleteAccount(false, "correct horse battery", done); }),
              AccountOutcome::done());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].token, "access-2") << "the sealer's signed-in read renewed the token";
    EXPECT_EQ(sent[1].token, "access-3");
    EXPECT_EQ(sent[0].secret, account.signInSecret());
    // The repeated request differs in its token only. The seals and their time must be present
    // together or absent together.
    for (const auto& request : sent) {
      EXPECT_EQ(request.secret, sent[0].secret);
      EXPECT_EQ(request.seals.size(), row.expectSeals ? 1u : 0u);
      EXPECT_EQ(request.sealedAt.has_value(), row.expectSeals);
    }
    if (row.expectSeals) {
      EXPECT_EQ(sent[1].seals[0].accountID, sealer->partner);
    }
    // One refresh for the sealer's read and one for the refused deletion. More would mean that the
    // repeat had the keys read and sealed again with an old token.
    EXPECT_EQ(service->count("refresh"), 2);
    EXPECT_EQ(model->session(), std::nullopt) << "the deleted account is signed out";
  }
}

}  // namespace
