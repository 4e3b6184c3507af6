/*
 * Runs an account model on in-memory stores, a hand-set clock and a scripted service, so a test
 * decides each answer and each moment. `make` builds the model from the fixture's current members,
 * so sessions, keys, settings and `client` have to be in place before it is called. Operations
 * started through `await`, `outcome` or `finish` deliver their answers as work on `main`, which
 * runs only while the test pumps it. The service may meanwhile be called from the account's queue,
 * so what it records sits behind a mutex. `TestAccount` supplies matching keys and key copies for
 * the handlers to answer with, and the model's notifications end up as words in `callbacks`.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "base/Random.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "packages/logging/Log.hpp"
#include "testsupport/QuietRemoval.hpp"

namespace tallowmere::accounttests {

// The test thread as the main thread: work posted from the account's queue waits until the test
// runs it, and `runUntil` waits for such work (never sleeping) until the awaited answer came.
class PumpedMainQueue final : public base::MainQueue {
 public:
  // The constructing thread becomes the main thread, so the queue has to be built on the thread
  // that will run the test body.
  PumpedMainQueue() : owner_(std::this_thread::get_id()) {}

  // May be called from several threads. `runUntil` and `waitForPending` share the one condition
  // and each checks its own predicate again after waking.
  void post(Work work) override {
    std::lock_guard guard(lock_);
    pending_.push_back(std::move(work));
    wake_.notify_all();
  }
  bool isMainThread() const override { return std::this_thread::get_id() == owner_; }

  // Runs posted work until `finished` holds. A minute without any work fails the test.
  void runUntil(const std::function<bool()>& finished) {
    // Checked before the first wait and again between items: if the answer is already there
    // nothing runs, and work left over once it arrives stays queued for a later `drain` or
    // `runUntil`.
    while (!finished()) {
      Work work;
      {
        std::unique_lock guard(lock_);
        // The minute starts anew for each item, so a long chain of work may take longer in total.
        // The predicate form ignores spurious wakeups and gives false only if the queue is still
        // empty at the end.
        if (!wake_.wait_for(guard, std::chrono::seconds(60), [&] { return !pending_.empty(); })) {
          ADD_FAILURE() << "nothing reached the main queue for a minute";
          return;
        }
        work = std::move(pending_.front());
        pending_.pop_front();
      }
      // Run with the lock released, because the work may post more work, and `post` takes the same
      // non-recursive mutex.
      work();
      // Counted after the work returns, so a predicate over `ran_` sees finished items only. The
      // counter has no lock because just the pumping thread touches it.
      ++ran_;
    }
  }
  // Waits, running nothing, until `count` items of work wait to be run: a test orders work posted
  // from two threads this way.
  void waitForPending(std::size_t count) {
    std::unique_lock guard(lock_);
    // Compares with what is queued at this moment, not with what was ever posted: after three
    // posts and one item run, a count of three still waits for another post.
    if (!wake_.wait_for(guard, std::chrono::seconds(60), [&] { return pending_.size() >= count; }))
      ADD_FAILURE() << "fewer than " << count << " items reached the main queue in a minute";
  }
  // Runs exactly `count` more items of posted work.
  void runItems(int count) {
    // The target is a running total: with 5 items already run and a count of 2, pumping stops when
    // `ran_` reaches 7. A count of 0 runs nothing.
    auto until = ran_ + count;
    runUntil([&] { return ran_ >= until; });
  }
  // How many items of posted work ran so far.
  int ran() const { return ran_; }
  // Runs until the queue is found empty, including work that the drained items post themselves. It
  // never waits, so work another thread has yet to post is not covered; use `runUntil` for that.
  void drain() {
    for (;;) {
      Work work;
      {
        std::lock_guard guard(lock_);
        if (pending_.empty()) return;
        work = std::move(pending_.front());
        pending_.pop_front();
      }
      work();
      ++ran_;
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Work> pending_;
  std::thread::id owner_;
  int ran_ = 0;
};

// A service whose answers each test writes. Every call is counted by name; a call without an
// answer fails as unreachable, as a program without a service does.
class ScriptedService final : public ServiceClient, public AccountService, public IntakeService {
 public:
  // The same object plays the client and both of its services, so the returned references live as
  // long as this object does.
  AccountService& account() override { return *this; }
  IntakeService& intake() override { return *this; }

  // Handlers are read without `lock_`, so set one before starting the operation that reaches it.
  // They run on the calling thread with the lock released, which lets a handler ask `count` or
  // `calls` itself.
  std::function<ServiceResult<base::UUID>(const std::string&)> onSignUpStart;
  std::function<ServiceResult<ServiceSession>(const SignUpRequest&)> onSignUpComplete;
  std::function<ServiceResult<SignInParameters>(const std::string&)> onSignInParameters;
  std::function<ServiceResult<SignedIn>(const std::string&, const base::Bytes&)> onSignIn;
  std::function<ServiceResult<ServiceSession>(const std::string&)> onRefresh;
  std::function<ServiceResult<ServiceKeys>(const std::string&)> onKeys;
  std::function<ServiceDone(const std::string&, const NewPassword&, const std::optional<std::string>&,
                            const std::optional<base::Bytes>&)>
      onReplacePassword;
  std::function<ServiceResult<RecoveryOpened>(const std::string&, const base::Bytes&)> onRecoveryOpen;
  std::function<ServiceResult<ServiceSession>(const std::string&, const NewPassword&)> onRecoveryComplete;
  std::function<ServiceDone(const std::string&, const base::Bytes&)> onProveCurrentPassword;
  std::function<ServiceResult<ServiceMoment>(const std::string&, const NewRecoveryKey&)> onReplaceRecoveryKey;
  std::function<ServiceDone(const std::string&, const SealedBytes&)> onStoreRecoveryKeyCopy;
  std::function<ServiceResult<bool>(const std::string&)> onUsageReporting;
  std::function<ServiceDone(const std::string&, const base::Bytes&, const std::vector<AccountDeletionSeal>&,
                            const std::optional<std::string>&)>
      onDeleteAccount;

  // Returns a copy made under the lock, so the test can walk through it while the account's queue
  // goes on adding calls.
  std::vector<std::string> calls() const {
    std::lock_guard guard(lock_);
    return calls_;
  }
  // How the last sign-in described this computer.
  std::optional<ServiceDevice> signedInDevice() const {
    std::lock_guard guard(lock_);
    return signedInAs;
  }
  int count(const std::string& name) const {
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), name));
  }
  // The access tokens the signed-in calls and sign-outs carried, in order.
  std::vector<std::string> tokens() const {
    std::lock_guard guard(lock_);
    return tokens_;
  }

  ServiceResult<base::UUID> signUpStart(const std::string& email) override {
    // Noted before the handler runs, here and in the other noted calls, so a handler that asks
    // `count` already sees its own call: 1 on the first, 2 on the second. That makes it easy to
    // fail once and then succeed.
    note("signUpStart");
    return onSignUpStart ? onSignUpStart(email) : unreachable<base::UUID>();
  }
  ServiceResult<ServiceSession> signUpComplete(const SignUpRequest& request) override {
    note("signUpComplete");
    return onSignUpComplete ? onSignUpComplete(request) : unreachable<ServiceSession>();
  }
  ServiceResult<SignInParameters> signInParameters(const std::string& email) override {
    note("signInParameters");
    return onSignInParameters ? onSignInParameters(email) : unreachable<SignInParameters>();
  }
  ServiceResult<SignedIn> signIn(const std::string& email, const base::Bytes& secret,
                                 const ServiceDevice& device) override {
    note("signIn");
    {
      // Kept even when the sign-in is then refused or has no handler. The block ends the lock
      // before `onSignIn` runs, since a handler that calls `count` would otherwise lock the mutex
      // twice.
      std::lock_guard guard(lock_);
      signedInAs = device;
    }
    return onSignIn ? onSignIn(email, secret) : unreachable<SignedIn>();
  }
  ServiceResult<ServiceSession> refresh(const std::string& token) override {
    // The refresh token is left out of the note, which keeps `tokens` to access tokens.
    note("refresh");
    return onRefresh ? onRefresh(token) : unreachable<ServiceSession>();
  }
  ServiceDone signOut(const std::string& token) override {
    note("signOut", token);
    // An empty answer is success: signing out has no handler and cannot be made to fail here.
    return {};
  }
  ServiceResult<ServiceKeys> keys(const std::string& token) override {
    note("keys", token);
    return onKeys ? onKeys(token) : unreachable<ServiceKeys>();
  }
  ServiceDone replacePassword(const std::string& token, const NewPassword& password,
                              const std::optional<std::string>& recoveryToken,
                              const std::optional<base::Bytes>& current) override {
    // Only the access token is noted; `recoveryToken` reaches the handler but not `tokens`.
    note("replacePassword", token);
    return onReplacePassword ? onReplacePassword(token, password, recoveryToken, current) : unreachable<void>();
  }
  ServiceResult<RecoveryOpened> recoveryOpen(const std::string& email, const base::Bytes& secret) override {
    note("recoveryOpen");
    return onRecoveryOpen ? onRecoveryOpen(email, secret) : unreachable<RecoveryOpened>();
  }
  ServiceResult<ServiceSession> recoveryComplete(const std::string& token, const NewPassword& password,
                                                 const ServiceDevice&) override {
    // The device is ignored here, so `signedInDevice` goes on showing what the last `signIn`
    // brought.
    note("recoveryComplete");
    return onRecoveryComplete ? onRecoveryComplete(token, password) : unreachable<ServiceSession>();
  }
  ServiceDone proveCurrentPassword(const std::string& token, const base::Bytes& secret) override {
    note("proveCurrentPassword", token);
    return onProveCurrentPassword ? onProveCurrentPassword(token, secret) : unreachable<void>();
  }
  ServiceResult<ServiceMoment> replaceRecoveryKey(const std::string& token, const NewRecoveryKey& key) override {
    note("replaceRecoveryKey", token);
    return onReplaceRecoveryKey ? onReplaceRecoveryKey(token, key) : unreachable<ServiceMoment>();
  }
  ServiceDone storeRecoveryKeyCopy(const std::string& token, const SealedBytes& copy) override {
    note("storeRecoveryKeyCopy", token);
    return onStoreRecoveryKeyCopy ? onStoreRecoveryKeyCopy(token, copy) : unreachable<void>();
  }
  ServiceResult<bool> usageReporting(const std::string& token) override {
    note("usageReporting", token);
    return onUsageReporting ? onUsageReporting(token) : unreachable<bool>();
  }
  ServiceDone deleteAccount(const std::string& token, const base::Bytes& secret,
                            const std::vector<AccountDeletionSeal>& seals,
                            const std::optional<std::string>& sealedAt) override {
    note("deleteAccount", token);
    return onDeleteAccount ? onDeleteAccount(token, secret, seals, sealedAt) : unreachable<void>();
  }
  // Neither this nor the two methods after it calls `note`, so `calls` and `count` do not show
  // them, and no handler can change their answers.
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return unreachable<ConfigurationAnswer>();
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return unreachable<TranscriptionAllowanceAnswer>();
  }
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }

  template <typename T>
  static ServiceResult<T> unreachable() {
    // The unexpected value converts to a result of whichever type is asked for, `void` included,
    // so one template covers all the calls.
    return std::unexpected(ServiceError{ServiceUnreachable{}});
  }
  // Gives the bare error, so a handler that returns a result still wraps it in `std::unexpected`.
  // The last field of the refusal stays empty.
  static ServiceError refusal(int status, std::string code) { return ServiceRefused{status, std::move(code), {}}; }

 private:
  void note(const std::string& name, const std::string& token = {}) {
    std::lock_guard guard(lock_);
    calls_.push_back(name);
    // An empty token adds nothing, so `calls_` and `tokens_` do not line up by index: `signIn`
    // followed by `keys` with "access-1" leaves two calls and one token.
    if (!token.empty()) tokens_.push_back(token);
  }
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
  std::optional<ServiceDevice> signedInAs;
  std::vector<std::string> tokens_;
};

// An account as the service would hold it: its key, the password's keys and copies, the recovery key.
struct TestAccount {
  base::UUID id = base::UUID::random();
  // The same for each account a test makes; two accounts differ in their id, keys and salt, not in
  // their address.
  std::string email = "zoe@example.org";
  AccountKey key = AccountKey::make();
  base::Bytes salt = base::randomBytes(16);
  PasswordKeys passwordKeys;
  KeyCopy passwordCopy;
  RecoveryKey recoveryKey = RecoveryKey::make();
  KeyCopy recoveryCopy;

  // The member initialisers have already filled the id, key, salt and recovery key, and both
  // copies are made from those values. Changing one of them afterwards leaves the copies belonging
  // to the old value.
  explicit TestAccount(const std::string& password) {
    passwordKeys = *KeyDerivation::derive(password, salt, KDFParameters::standard());
    // Takes the same salt and parameters that derived `unlockingKey`; the copy and the derivation
    // have to agree on them.
    passwordCopy = *key.wrap(passwordKeys.unlockingKey, id, KeyCopyKind::password, KDFParameters::standard(), salt,
                             AESGCM::randomNonce());
    auto split = KeyDerivation::recoverySplit(recoveryKey);
    // The recovery key is split without a salt or stretching parameters, hence the two empty
    // arguments.
    recoveryCopy = *key.wrap(split.recoveryUnlockingKey, id, KeyCopyKind::recovery, std::nullopt, std::nullopt,
                             AESGCM::randomNonce());
  }
  // A copy of the secret as plain bytes, the form in which `onSignIn` and `onProveCurrentPassword`
  // receive theirs, so a handler can compare the two directly.
  base::Bytes signInSecret() const {
    return base::Bytes(passwordKeys.signInSecret.view().begin(), passwordKeys.signInSecret.view().end());
  }
  // `stale` sets the flag alone; the password copy handed out is the same either way.
  ServiceKeys keys(bool stale = false) const {
    ServiceKeys keys;
    keys.passwordCopy = passwordCopy;
    keys.recoveryCopy = recoveryCopy;
    keys.passwordCopyStale = stale;
    return keys;
  }
};

// A key store whose every call fails, as a locked keyring does.
class LockedKeyStore final : public AccountKeyStore {
 public:
  SecretResult<std::optional<base::Bytes>> read(const base::UUID&) override { return failed(); }
  SecretResult<void> write(const base::UUID&, base::ByteView) override { return failed(); }
  SecretResult<void> remove(const base::UUID&) override { return failed(); }
  // The return type has no room for a failure, so the locked store can only answer that there are
  // no attributes.
  std::optional<Attributes> attributes(const base::UUID&) override { return std::nullopt; }

 private:
  // Returned as a bare unexpected value because the callers have different result types, and it
  // converts to each.
  static std::unexpected<SecretFailure> failed() { return std::unexpected(SecretFailure{SecretFailure::locked}); }
};

// Each test gets a fresh fixture. Within one test the stores outlive the model, so calling `make`
// a second time acts as a relaunch over the same stored data.
class AccountModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps tests that run at the same time out of each other's files.
    folder = std::filesystem::temp_directory_path() / ("account-model-" + base::UUID::random().text());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // The fixture lets go of the model and the log before the folder they were given is removed.
    model.reset();
    logSource.reset();
    // A step that the closed account queue is still unwinding may log once more after the model is gone.
    EXPECT_TRUE(tallowmere::testsupport::removeOnceQuiet(folder));
  }

  AppEnvironment environment() {
    // The time is read through `clock` at each call, and `env.clock` below wraps the same manual
    // clock, so moving it moves both.
    auto env = AppEnvironment::make(folder, settings, secrets, std::make_shared<FixedMachine>(machine, machineNames),
                                    AppInfo{"1.0", "100", "abc", false}, true, [this] { return clock->now(); });
    env.clock = std::make_shared<SystemClock>(clock);
    env.account.service = client ? client : std::shared_ptr<ServiceClient>(service);
    env.account.accountKeys = keys;
    // Both come from the environment just built, so after another `make` they belong to the new
    // model, and a pointer a test copied earlier does not.
    logSource = env.log;
    context = env.eventContext;
    return env;
  }
  AccountModel& make() {
    // The old model is released before a new one opens the same folder and stores. A reference
    // returned by an earlier `make` ends here.
    model.reset();
    model = AccountModel::make(
        environment(), [this] { ++localDeletions; }, main);
    // Listeners join once the new model exists, so `callbacks` holds what is announced from then
    // on. The list itself is not cleared, so a test that makes several models clears it between
    // them.
    heard.clear();
    heard.push_back(
        model->signedInChanged.listen([this](bool on) { callbacks.push_back(on ? "signedIn" : "signedOut"); }));
    heard.push_back(model->recordsOpened.listen([this] { callbacks.push_back("recordsOpened"); }));
    heard.push_back(model->syncSwitched.listen([this](bool on) { callbacks.push_back(on ? "syncOn" : "syncOff"); }));
    heard.push_back(model->signedOutByService.listen([this] { callbacks.push_back("signedOutByService"); }));
    return *model;
  }

  // Starts an operation and runs the main queue until its answer came.
  template <typename T, typename Start>
  T await(Start start) {
    // An optional, so that `T` needs no default constructor and "no answer yet" can be told from
    // any answer. If the answer comes before `start` returns, `runUntil` ends without running
    // anything.
    std::optional<T> got;
    start([&](T value) { got.emplace(std::move(value)); });
    main.runUntil([&] { return got.has_value(); });
    return std::move(*got);
  }
  AccountOutcome outcome(const std::function<void(AccountModel::Done)>& start) { return await<AccountOutcome>(start); }
  void finish(const std::function<void(AccountModel::Finished)>& start) {
    bool done = false;
    start([&] { done = true; });
    main.runUntil([&] { return done; });
  }

  // A stored session of `account`, as a signed-in computer keeps it.
  AccountSession sessionOf(const TestAccount& account, bool stale = false, std::string refreshToken = "refresh-1") {
    AccountSession session;
    session.accountID = account.id;
    session.email = account.email;
    session.deviceID = base::UUID::random();
    session.accessToken = "access-1";
    // Fifteen minutes on the manual clock: the token stays current until a test moves the clock
    // that far.
    session.accessExpiresAt = marlowgate::Timestamp::inLocalZone(clock->now() + std::chrono::minutes(15));
    session.refreshToken = std::move(refreshToken);
    session.passwordCopyStale = stale;
    session.keyCopies = {KeyCopyKind::password, KeyCopyKind::recovery};
    return session;
  }
  void keep(const AccountSession& session) { AccountLocalItems(secrets, base::UUID{}).store(session); }
  // `ASSERT_TRUE` needs a function returning void, and a failed write ends this helper rather than
  // the calling test.
  void keepKey(const TestAccount& account) { ASSERT_TRUE(keys->write(account.id, account.key.bytes())); }
  // Built with the same store and id as in `keep`, so it reads what `keep` stored and what the
  // model changed since.
  AccountLocalItems items() { return AccountLocalItems(secrets, base::UUID{}); }

  ServiceSession serviceSession(std::string access, std::string refresh) {
    return {std::move(access), clock->now() + std::chrono::minutes(15), std::move(refresh), base::UUID::random()};
  }

  // The codes of the lines logged in a category, with the values' texts.
  std::vector<std::string> logged(std::string_view category) {
    // Flushed first, so that lines still on their way are among those read.
    logSource->flush();
    std::vector<std::string> codes;
    // The limit of 200 covers all categories together and applies before the filter below.
    for (const auto& line : logSource->recentLines(200)) {
      if (line.category != category) continue;
      auto text = line.code;
      // Values follow the code in the order the line holds them, as in "keys.service_refused
      // status=418".
      for (const auto& [key, value] : line.values) text += " " + key + "=" + marlowgate::logValueText(value);
      codes.push_back(text);
    }
    return codes;
  }
  // The names of the usage events recorded.
  std::vector<std::string> events() {
    std::vector<std::string> names;
    // Keeps what follows "name=", whose five characters are skipped: "x name=opened" becomes
    // "opened".
    for (const auto& line : logged("events")) names.push_back(line.substr(line.find("name=") + 5));
    return names;
  }

  std::filesystem::path folder;
  // Declared before `model`, so it is destroyed after it, and the model can never outlast the
  // queue it was given.
  PumpedMainQueue main;
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>();
  std::shared_ptr<MemoryStore> settings = std::make_shared<MemoryStore>();
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<AccountKeyStore> keys = std::make_shared<FakeKeychainCloud::LocalOnly>();
  std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
  // Handed over at each `make`, so changes are made before it.
  FixedMachine::Facts machine;
  FixedMachine::Names machineNames;
  // When set, the service the model talks to in place of the scripted one.
  std::shared_ptr<ServiceClient> client;
  std::shared_ptr<marlowgate::Log> logSource;
  std::shared_ptr<EventContextHolder> context;
  std::shared_ptr<AccountModel> model;
  std::vector<std::string> callbacks;
  // Declared after `callbacks`, so the observations end before the list they write into does.
  std::vector<base::Observation> heard;  // the model's notifications, written into `callbacks`
  // Counts the calls of the callback that `make` gives the model.
  int localDeletions = 0;
};

}  // namespace tallowmere::accounttests
