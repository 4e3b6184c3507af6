#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Listeners.hpp"
#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/AccountLocalItems.hpp"
#include "core/Account/AccountSession.hpp"
#include "core/Account/ApprovalRequester.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/Account/SymmetricKey.hpp"
#include "core/AccountModel/AccountCalls.hpp"
#include "core/AccountModel/AccountDeletionSealer.hpp"
#include "core/AccountModel/AccountHeldKeys.hpp"
#include "core/AccountModel/AccountOutcome.hpp"
#include "core/AccountModel/AccountPartHost.hpp"
#include "core/AccountModel/AccountQueue.hpp"
#include "core/AccountModel/AccountRefresh.hpp"
#include "core/AccountModel/AccountState.hpp"
#include "core/AccountModel/ServiceTokenSupplier.hpp"
#include "core/AccountModel/SignedInCallBody.hpp"
#include "core/AccountModel/SyncLooks.hpp"
#include "core/AccountModel/SyncStatus.hpp"
#include "core/AccountModel/WebHandover.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/LoginCheck.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "core/Service/ServiceClient.hpp"
#include "packages/logging/LogName.hpp"

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {

class AccountApproval;
class AccountKeyStore;
class AccountRecoveryKey;
class AccountSync;
class AccountWeb;

// The account of the person on this computer, and every account operation: sign-up, sign-in,
// recovery, reset by e-mail, unlocking, password and recovery-key changes, sign-out, deletion, the
// sync switch and the web handover. The recovery key (`recoveryKey()`), device approval with the
// account's devices (`approval()`), the sync switch and status (`sync()`) and opening the web
// application (`web()`) are parts of their own, lent what they need as `AccountPartHost`. One per
// program, made by the application model.
//
// A main-thread model: its properties are read and changed on the main thread only, and observers
// are told of every change (never of an assignment that changes nothing). Operations return at
// once; their service calls and key derivations run on the account's queue (`AccountQueue`) and
// their outcome comes back on the main thread. Operations may overlap; the one rule between them
// is that a local end of the session (`endLocally`) wins over anything still under way: a sign-in
// that finishes after it is signed out again, not adopted.
//
// Made shared (`make`): service-token suppliers hold it weakly. It goes away on the main thread,
// wherever its last holder lets it go.
class AccountModel final : public std::enable_shared_from_this<AccountModel>, private AccountPartHost {
  // What tests read of it (core/AccountModel/tests/AccountModelProbe.hpp).
  friend class AccountModelProbe;

 public:
  template <typename T>
  using Answer = std::function<void(T)>;
  using Done = Answer<AccountOutcome>;
  using Finished = std::function<void()>;

  // The account facts of the diagnostics file.
  struct Diagnostics {
    bool signedIn = false;
    std::optional<marlowgate::Timestamp> recoveryKeyShownAt;
    std::optional<marlowgate::Timestamp> recoveryKeyMadeAt;
    bool keysPresent = false;
    std::vector<KeyCopyKind> copies;
    bool operator==(const Diagnostics&) const = default;
  };

  // Restores what this computer keeps of the account; sends nothing and calls no callback.
  // `deleteLocalData` deletes every record and file of this computer (main thread).
  static std::shared_ptr<AccountModel> make(AppEnvironment environment, std::function<void()> deleteLocalData,
                                            base::MainQueue& mainQueue);
  ~AccountModel();
  AccountModel(const AccountModel&) = delete;
  AccountModel& operator=(const AccountModel&) = delete;

  // ---- what the views read
  base::ChangeNotifier& changeNotifier() { return notifier_; }
  const AccountState& state() const { return *state_; }
  const std::optional<AccountSession>& session() const { return *session_; }
  // The environment's wall clock, against which the views word the sync moments.
  std::chrono::system_clock::time_point now() const;
  // False in a build without a service: then no stored session is shown or used, and every
  // account surface says that this build has no service.
  bool hasService() const { return hasService_; }
  const std::optional<std::string>& codeEmail() const { return *codeEmail_; }

  // ---- what happened, told to each listener in the order they began listening
  base::Listeners<bool> syncSwitched;        // sync should run (true) or stop
  base::Listeners<bool> syncTurnedByPerson;  // the person moved the sync switch
  base::Listeners<bool> signedInChanged;     // an account was signed in (true) or out
  base::Listeners<> recordsOpened;           // the account's records can now be opened
  base::Listeners<> signedOutByService;      // the service ended the session
  // A signed-in call got an answer from the service (a value or a refusal): the network works.
  // Told on the caller's thread.
  base::Listeners<> serviceAnswered;

  // ---- installed once by the application model; called only when set
  // The desktop's opener of the web application (`web()`).
  std::function<void(const std::string&)> openURL;
  std::shared_ptr<AccountDeletionSealer> deletionSealer = std::make_shared<NoDeletionSeals>();

  // ---- state, keys and sync (main thread, immediate)
  // The signed-in account's key on this computer; none while locked, signed out or missing here.
  // It is read from the keyring once into one held key, wiped when the session ends or the model
  // goes, and handed out by reference: valid until the session changes; callers that keep it for
  // work elsewhere copy it (every copy of a key wipes itself too).
  const AccountKey* accountKey() const;
  // Tells the application that the records are open and, with sync switched on, that sync may run.
  void resumeSync();
  // Makes a service session the signed-in one (sign-up, sign-in, recovery, unlocking, approval).
  void adopt(const ServiceSession& service, const base::UUID& accountID, const std::string& email, bool stale,
             const std::vector<KeyCopyKind>& copies);

  // ---- sign-up
  void startSignUp(std::string email, std::string password, std::string again, Done done);
  void resendCode(Done done);
  void completeSignUp(std::string code, Done done);
  void abandonSignUp();

  // ---- sign-in, recovery, reset by e-mail
  void signIn(std::string email, std::string password, Done done);
  void recover(std::string email, std::string typedKey, std::string password, std::string again, Done done);
  void startEmailReset(std::string email, Done done);
  void completeEmailReset(std::string code, std::string password, std::string again, Done done);

  // ---- the records lock
  bool needsPasswordToUnlock() const;
  void unlock(std::string typedKey, std::optional<std::string> password, Done done);
  // After a refusal "keys.records_locked": asks the service whether the records must lock.
  void readRecordsLock(Finished finished = {});

  // ---- password
  void changePassword(std::string current, std::string next, std::string again, Done done);
  void proveCurrentPassword(std::string password, Done done);
  // Asks the computer's owner to confirm; the login check's answer, unchanged.
  void confirmLogin(LoginReason reason, Answer<LoginAnswer> answer);

  // ---- the recovery key
  AccountRecoveryKey& recoveryKey() { return *recoveryKey_; }
  const AccountRecoveryKey& recoveryKey() const { return *recoveryKey_; }

  // ---- the session with the service
  // Whether `copy` is still the held session: same account and same refresh token.
  bool isHeld(const AccountSession& copy) const;
  // The service no longer takes the session: ends it here and tells the person.
  void endedByService();
  // A signed-in call, on the caller's queue (never the main thread: it blocks on the service). The
  // body runs with the held session's access token; after a refusal with status 401 it runs once
  // more, with the token of a session that replaced the held one meanwhile, or after the one
  // refresh shared by every caller, whose tokens are stored and published first. A refresh the
  // service refuses ends the session. Answers the last run's result, or the error that ended it.
  template <SignedInCallBody Body>
  std::invoke_result_t<Body&, const std::string&> authorized(Body&& body);
  // The same with the value type named: `authorized<T>(body)`.
  template <typename T>
  ServiceResult<T> authorized(std::type_identity_t<SignedInBody<T>> body) {
    return authorized(body);
  }
  // `authorized` on the account's queue, with the answer on the main thread.
  template <typename T>
  void signedIn(SignedInBody<T> body, Answer<ServiceResult<T>> answer) {
    queue_.start<ServiceResult<T>>([this, body = std::move(body)] { return authorized(body); }, std::move(answer));
  }
  // The blocking form for the engines: holds the model weakly, so it never keeps it alive.
  static ServiceTokenSupplier tokenSupplier(std::weak_ptr<AccountModel> model);
  // Writes the session again when the secret store failed to keep its last change (at quit).
  void keepUnsavedSession();

  // ---- ending the session
  void signOut(Finished finished = {});
  // Forgets the account on this computer without asking the service; the account key stays.
  void endLocally();
  void deleteAccount(bool alsoDeleteLocalData, std::string password, Done done);

  // ---- usage reporting, sync, diagnostics
  void usageReporting(Answer<std::optional<bool>> answer);
  void setUsageReporting(bool on, Answer<std::optional<bool>> answer);
  Diagnostics diagnostics() const;

  // ---- the sync switch and status
  AccountSync& sync() { return *sync_; }
  const AccountSync& sync() const { return *sync_; }

  // ---- device approval and the account's devices
  AccountApproval& approval() { return *approval_; }
  const AccountApproval& approval() const { return *approval_; }

  // ---- what the approval watcher of a signed-in computer uses
  // Closes the account's queue ahead of the model's own end: a call waiting for a step on the
  // main thread unwinds, and nothing starts on it any more; a signed-in call made on another
  // thread from then on answers unreachable at once. The application model closes it before it
  // waits for the engines and passes whose calls may be waiting for the main thread.
  void close() { queue_.close(); }
  const std::shared_ptr<ServiceClient>& service() const { return service_; }
  const AppEnvironment& environment() const { return environment_; }

  // ---- opening the web application
  AccountWeb& web() { return *web_; }
  const AccountWeb& web() const { return *web_; }

 private:
  AccountModel(AppEnvironment environment, std::function<void()> deleteLocalData, base::MainQueue& mainQueue);

  using LockedKeys = AccountLockedKeys;
  using PendingSignUp = AccountSignUpKeys;
  using Retry = AccountCallRetry;
  using Refreshing = AccountRefreshing;

  void restore();
  static ServiceError sessionExpired();
  // What the parts are lent (AccountPartHost).
  AccountQueue& queue() override { return queue_; }
  base::MainQueue& mainQueue() const override { return mainQueue_; }
  AppEnvironment& partEnvironment() override { return environment_; }
  AccountLocalItems& localItems() override { return local_; }
  bool keyPresent() const override { return *keyPresent_; }
  std::optional<base::UUID>& challengeID() override { return challengeID_; }
  void setCodeEmail(std::optional<std::string> email) override { codeEmail_.set(std::move(email)); }
  // `authorized` without its answer for a closed queue.
  template <SignedInCallBody Body>
  std::invoke_result_t<Body&, const std::string&> authorizedSteps(Body& body);
  // A signed-in call blocks on the service and on the main thread: on the main thread it would
  // wait on itself. Stops the program with a message.
  void requireOffMain() const;
  // Tells `serviceAnswered` of a call that reached the service; `error` is none on success.
  void heardFrom(const ServiceError* error) const;
  // A refusal with status 401 that does not name a wrong credential the person typed (those reach
  // the caller at once: no refresh, and the session stays).
  static bool asksForRenewal(const ServiceError& error);
  // The held token's expiry has passed on this computer's clock.
  bool accessExpired(const AccountSession& held) const;
  Retry renewAfterRefusal(const AccountSession& captured);
  // The held session, and for a token past its expiry the refresh joined or made, in one step on
  // the main thread: a token found past its expiry is renewed before it is sent.
  AccountSignedInLook lookBeforeSending();
  // The retry of the call that began with `captured` after the refresh `plan` joins or makes.
  Retry renewPlanned(const AccountSession& captured, AccountRefreshPlan plan);
  // What the outcome of a refresh means for the call that began with `captured`: the end of the
  // session, or the token of its second run. Main thread.
  Retry settleRefresh(const AccountSession& captured, const ServiceResult<ServiceSession>& refreshed);
  // Off the main thread: one refresh of the access token shared by every caller with the same
  // refresh token; a caller whose token was already replaced gets the held session's tokens.
  ServiceResult<ServiceSession> refreshOnce(const std::string& refreshToken);
  // A caller's look at the refreshes under way for `refreshToken`. `settling` for a call that
  // settles the outcome (it stops once the session ended). Main thread.
  AccountRefreshPlan planRefresh(const std::string& refreshToken, bool settling);
  // The refresh `plan` makes or joins, with `settle` run on the main thread on its outcome; for the
  // caller that made it, in the same step that removes it from `refreshing_`. A caller that joined
  // a refresh whose maker stored its tokens is not settled: it takes `heldAccessToken`.
  using Settle = std::function<void(const ServiceResult<ServiceSession>&)>;
  AccountRefreshOutcome refreshPlanned(const std::string& refreshToken, AccountRefreshPlan plan, const Settle& settle);
  void secondRefused(const AccountSession& renewed);
  marlowgate::Log& log() const override;
  void record(const TallowmereEvent& event) const override;
  void setSession(std::optional<AccountSession> session);
  void storeAndSet(const AccountSession& session) override;
  // The facts of a keys answer: when the recovery key was made, whether its copy is held, the kinds.
  void note(const ServiceKeys& keys) override;
  ServiceDevice thisDevice() const override;
  // A failure of a step that asks the service and then derives: each caller judges the refusals.
  using StepFailure = std::variant<ServiceError, KeyDerivationFailure>;
  AccountOutcome outcomeOfStep(const StepFailure& failure) const;
  // The sign-in secret of a typed password, with the account's parameters from the service.
  std::expected<SymmetricKey, StepFailure> currentSignInSecret(const std::string& password, const std::string& email);
  // A new password for the account key: a fresh salt, the standard costs, a new password copy.
  std::expected<NewPassword, AccountOutcome> sealUnderNewPassword(const AccountKey& key, const std::string& password,
                                                                  const base::UUID& accountID) const;
  // Sign-in's steps after the password was stretched; off the main thread.
  AccountOutcome signInWithKeys(const std::string& email, const PasswordKeys& keys, const base::Bytes& salt,
                                const KDFParameters& kdf, std::uint64_t endings);
  // The first step of a flow by e-mailed code (an approval, a password reset), off the main
  // thread: refused while signed in; the challenge `start` asks the service for and the trimmed
  // address are kept for the code's step.
  AccountOutcome startCodeChallenge(const std::string& email,
                                    const std::function<ServiceResult<base::UUID>(const std::string&)>& start) override;
  // Signs a session out on the service that this computer will not keep.
  void dropServiceSession(const ServiceSession& session) override;
  // Whether an operation that began at `endings` may still adopt a session: nothing ended the
  // session here since, and no session is held (another account is never adopted over one).
  bool mayAdopt(std::uint64_t endings) const;
  // Writes the account key and answers whether the store kept it; a failure is logged.
  bool keepAccountKey(const base::UUID& accountID, const AccountKey& key) const override;
  // The account's key as the keyring holds it, the bytes read wiped at once. Any thread.
  SecretResult<std::optional<AccountKey>> readAccountKey(const base::UUID& accountID) const;
  void logSecretsUnavailable(std::int32_t status) const;
  AccountOutcome settle(AccountOutcome outcome, const ServiceError& error);

  AppEnvironment environment_;
  std::function<void()> deleteLocalData_;
  base::MainQueue& mainQueue_;
  std::shared_ptr<ServiceClient> service_;
  std::shared_ptr<AccountKeyStore> keyStore_;
  AccountLocalItems local_;
  base::ChangeNotifier notifier_;

  base::Observed<AccountState> state_{notifier_};
  base::Observed<std::optional<AccountSession>> session_{notifier_};
  bool hasService_ = true;
  base::Observed<bool> keyPresent_{notifier_, false};
  base::Observed<std::optional<std::string>> codeEmail_{notifier_};

  std::optional<base::UUID> challengeID_;
  std::optional<PendingSignUp> pendingSignUp_;
  std::optional<LockedKeys> lockedKeys_;
  std::map<std::string, Refreshing> refreshing_;
  // The secret store failed to keep the session last set: it is written again at the next change
  // and at quit, so the next launch does not refresh with a spent token.
  bool sessionUnsaved_ = false;
  // Counts the local ends of a session: an operation that saw another count does not adopt.
  std::uint64_t endings_ = 0;
  // The one copy of the signed-in account's key that `accountKey` hands out; main thread.
  struct HeldAccountKey {
    base::UUID accountID;
    AccountKey key;
  };
  mutable std::optional<HeldAccountKey> heldKey_;

  // Made in the constructor, after the state above; they go after the queue has closed.
  std::unique_ptr<AccountRecoveryKey> recoveryKey_;
  std::unique_ptr<AccountApproval> approval_;
  std::unique_ptr<AccountSync> sync_;
  std::unique_ptr<AccountWeb> web_;

  // Last: the queue closes (and waits for the operation under way) before anything above goes.
  AccountQueue queue_;
};

}  // namespace tallowmere

#include "core/AccountModel/AccountModelAuthorized.hpp"
