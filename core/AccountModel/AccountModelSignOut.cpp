// The ends of a session on this computer: the person's sign-out, the local end every other end
// goes through, and the deletion of the account.
#include "core/Account/AccountKeyStore.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/LogValue.hpp"

namespace tallowmere {

// The work runs on `queue_` and hops to the main thread for everything it reads or changes there.
// Without a session the service call is skipped, but the local end still runs and `finished` is
// still called.
void AccountModel::signOut(Finished finished) {
  queue_.start<bool>(
      [this] {
        // The token has to be copied out before `endLocally` clears the session, or there would be
        // nothing to sign out with at the service.
        auto held = queue_.onMain([this] { return session(); });
        // Whatever the service answers, the session ends here.
        if (held) (void)service_->account().signOut(held->accessToken);
        queue_.onMain([this] {
          endLocally();
          record(events::accountSignedOut());
        });
        return true;
      },
      [finished = std::move(finished)](bool) {
        if (finished) finished();
      });
}

// Main thread only: both `signOut` and `deleteAccount` call it inside `onMain`.
void AccountModel::endLocally() {
  // Operations under way see the count move and adopt nothing; a refresh under way is dropped.
  ++endings_;
  refreshing_.clear();
  local_.removeAll();
  // The part answers whether sync was on before it ended, so listeners hear of a switch only when
  // there was one.
  bool wasOn = sync_->endLocally();
  if (wasOn) syncSwitched.notify(false);
  setSession(std::nullopt);
  recoveryKey_->forget();
  // Keys left over here would make `needsPasswordToUnlock` answer false for the next locked
  // session, and `unlock` would wrap that account's key with them.
  lockedKeys_.reset();
  keyPresent_.set(false);
  approval_->forgetDevices();
  // The state and the notice come last, so whoever reacts to them finds the session and keys
  // already cleared.
  state_.set(AccountState::noAccount());
  signedInChanged.notify(false);
}

void AccountModel::deleteAccount(bool alsoDeleteLocalData, std::string password, Done done) {
  queue_.start<AccountOutcome>(
      [this, alsoDeleteLocalData, password = std::move(password)]() -> AccountOutcome {
        // Session and key are copied in one hop, so they belong to the same moment and the rest
        // can run off the main thread.
        struct Held {
          AccountSession session;
          std::optional<AccountKey> key;
        };
        auto held = queue_.onMain([this]() -> std::optional<Held> {
          if (!*session_) return std::nullopt;
          const auto* key = accountKey();
          return Held{**session_, key ? std::optional(*key) : std::nullopt};
        });
        if (!held) return AccountOutcome::of(AccountOutcome::Case::refused);
        // Only the wrong current password is decided here; `outcomeOf` has no case for that code.
        // Other errors take the shared path, so a 429 with another unknown code becomes
        // `tooManyAttempts`.
        auto judged = [this](const ServiceError& error) {
          if (auto refusal = std::get_if<ServiceRefused>(&error)) {
            if (refusal->code == "keys.current_password_wrong") {
              log().error(LogCategories::account, "keys.password_wrong");
              return AccountOutcome::of(AccountOutcome::Case::currentPasswordWrong);
            }
            log().error(LogCategories::account, "keys.service_refused",
                        {{"status", marlowgate::LogValue::count(refusal->status)}});
          }
          return outcomeOf(error, log());
        };

        auto secret = currentSignInSecret(password, held->session.email);
        if (!secret) {
          if (auto service = std::get_if<ServiceError>(&secret.error())) return judged(*service);
          return outcomeOfStep(secret.error());
        }
        // Seals that cannot be made do not stop the deletion: it goes without them.
        std::optional<AccountSeals> seals;
        if (held->key)
          seals =
              deletionSealer->accountSeals(*held->key, held->session.accountID, now(), tokenSupplier(weak_from_this()));
        base::Bytes bytes(secret->view().begin(), secret->view().end());
        auto deleted = authorized(AccountCalls::deleteAccount(service_, bytes, std::move(seals)));
        // Nothing local has been touched yet, so a refused deletion leaves the person signed in
        // with their key.
        if (!deleted) return judged(deleted.error());

        (void)keyStore_->remove(held->session.accountID);
        // The account is already gone at the service, so a failed key removal above does not stop
        // the local end. Local data goes last, and only when asked for and a handler is set.
        queue_.onMain([&] {
          endLocally();
          record(events::accountDeleted(alsoDeleteLocalData));
          if (alsoDeleteLocalData && deleteLocalData_) deleteLocalData_();
        });
        return AccountOutcome::done();
      },
      std::move(done));
}

}  // namespace tallowmere
