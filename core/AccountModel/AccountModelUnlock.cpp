// The records lock: unlocking with the recovery key after the service's password copy went stale,
// and asking the service whether the records must lock.
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Case = AccountOutcome::Case;

base::Bytes bytesOfUnlockKey(const SymmetricKey& key) { return base::Bytes(key.view().begin(), key.view().end()); }

}  // namespace

// When this is false for a locked session, the keys from its sign-in are still held and `unlock`
// can do without a password.
bool AccountModel::needsPasswordToUnlock() const { return state_->signedIn && state_->locked && !lockedKeys_; }

// The recovery key opens the account key, which is then wrapped anew under the password's
// unlocking key and sent to the service. Only after the service has replaced the stale copy is the
// lock lifted here.
void AccountModel::unlock(std::string typedKey, std::optional<std::string> password, Done done) {
  queue_.start<AccountOutcome>(
      [this, typedKey = std::move(typedKey), password = std::move(password)]() -> AccountOutcome {
        auto held = queue_.onMain([this]() -> std::optional<AccountSession> {
          if (!*session_ || !(*session_)->passwordCopyStale) return std::nullopt;
          return *session_;
        });
        if (!held) return AccountOutcome::of(Case::refused);
        auto wrongKey = [this] {
          log().error(LogCategories::account, "keys.recovery_wrong");
          return AccountOutcome::of(Case::recoveryKeyWrong);
        };
        // The two codes count here only with status 401. A refused sign-in then means the current
        // password was wrong, where `outcomeOf` would say `passwordWrong`; with 429 it still
        // becomes `tooManyAttempts`.
        auto judged = [&](const ServiceError& error) {
          auto refusal = std::get_if<ServiceRefused>(&error);
          if (refusal && refusal->status == 401 && refusal->code == "keys.recovery_wrong") return wrongKey();
          if (refusal && refusal->status == 401 && refusal->code == "account.sign_in_refused") {
            log().error(LogCategories::account, "keys.password_wrong");
            return AccountOutcome::of(Case::currentPasswordWrong);
          }
          return outcomeOf(error, log());
        };

        auto recoveryKey = RecoveryKey::parse(typedKey);
        // A key that does not parse is turned down here, without asking the service.
        if (!recoveryKey) return wrongKey();
        // The split gives two halves with separate uses: the secret proves the key to the service,
        // and the unlocking key stays here to open the copy that comes back.
        auto split = KeyDerivation::recoverySplit(*recoveryKey);
        auto opened = service_->account().recoveryOpen(held->email, bytesOfUnlockKey(split.recoverySecret));
        if (!opened) return judged(opened.error());
        // Account ID and kind are given as they were when `completeSignUp` wrapped this copy.
        auto accountKey = AccountKey::unwrap(opened->recoveryCopy, split.recoveryUnlockingKey, held->accountID,
                                             KeyCopyKind::recovery);
        if (!accountKey) return wrongKey();

        // The password's keys: those kept from the sign-in that found the copy stale, with the
        // salt and costs they were made with (the service's may have changed since), else from
        // the typed password with the service's, after signing in with them.
        auto kept = queue_.onMain([this] { return lockedKeys_; });
        if (!kept) {
          auto parameters = service_->account().signInParameters(held->email);
          if (!parameters) return judged(parameters.error());
          // The costs come from the service, so they are checked before any stretching is done
          // with them.
          if (auto checked = KeyDerivation::check(parameters->kdf, parameters->salt.size()); !checked)
            return outcomeOf(checked.error(), log());
          // A missing password is reported like a wrong one; a caller can ask
          // `needsPasswordToUnlock` beforehand.
          if (!password) return AccountOutcome::of(Case::currentPasswordWrong);
          auto keys = KeyDerivation::derive(*password, parameters->salt, parameters->kdf);
          if (!keys) return outcomeOf(keys.error(), log());
          // Signing in proves the typed password. Without it, a typing error would end up as the
          // password the new copy is wrapped for.
          auto signedIn = service_->account().signIn(held->email, bytesOfUnlockKey(keys->signInSecret), thisDevice());
          if (!signedIn) return judged(signedIn.error());
          bool adopted = queue_.onMain([&] {
            // Only over the same account's session, and only while nothing ended it here.
            if (!*session_ || (*session_)->accountID != held->accountID) return false;
            // The kinds of copy are taken from the session as it is now, not from `held`, which
            // may be older.
            adopt(signedIn->session, held->accountID, held->email, true, (*session_)->keyCopies);
            return true;
          });
          if (!adopted) {
            // The sign-in opened a second session at the service, which has to be ended when it is
            // not taken over.
            dropServiceSession(signedIn->session);
            return AccountOutcome::of(Case::refused);
          }
          // From here on both ways are the same: keys together with the salt and costs that made
          // them.
          kept = LockedKeys{keys->signInSecret, keys->unlockingKey, parameters->salt, parameters->kdf};
        } else if (auto checked = KeyDerivation::check(kept->kdf, kept->salt.size()); !checked) {
          return outcomeOf(checked.error(), log());
        }

        // Salt and costs must be those of `kept`. With others written into the copy, the next
        // sign-in would derive a different unlocking key and could not open it.
        auto copy = accountKey->wrap(kept->unlockingKey, held->accountID, KeyCopyKind::password, kept->kdf, kept->salt,
                                     AESGCM::randomNonce());
        if (!copy) return AccountOutcome::of(Case::refused);
        NewPassword newPassword{bytesOfUnlockKey(kept->signInSecret), kept->salt, kept->kdf, *copy};
        auto replaced =
            authorized(AccountCalls::replacePasswordAfterRecovery(service_, newPassword, opened->recoveryToken));
        // The stale mark and any `lockedKeys_` are still in place after a failure, so the person
        // can try again.
        if (!replaced) return judged(replaced.error());

        // Written off the main thread. A failed write does not keep the records locked; it only
        // shows in `keyPresent_`.
        bool written = keepAccountKey(held->accountID, *accountKey);
        bool unlocked = queue_.onMain([&] {
          // The session adopted or refreshed meanwhile is the one stored, not the copy read at the
          // start; a session ended here meanwhile stays ended.
          if (!*session_ || (*session_)->accountID != held->accountID) return false;
          lockedKeys_.reset();
          local_.markKey(held->accountID);
          // The stale mark is cleared and stored before the state opens, and sync resumes last,
          // when session and state already agree.
          auto next = **session_;
          next.passwordCopyStale = false;
          storeAndSet(next);
          keyPresent_.set(written);
          state_.set(AccountState::signedInWith(false));
          resumeSync();
          return true;
        });
        if (!unlocked) return AccountOutcome::of(Case::refused);
        // Comes after the unlock and does not affect its outcome.
        recoveryKey_->offerRecoveryKeyCopy(*recoveryKey, *accountKey, held->accountID);
        return AccountOutcome::done();
      },
      std::move(done));
}

// Can only set the lock, not lift it: a failed call or a copy that is not stale changes nothing.
// `finished` is called in every case and does not say which it was.
void AccountModel::readRecordsLock(Finished finished) {
  queue_.start<bool>(
      [this]() {
        auto held = queue_.onMain([this]() -> std::optional<AccountSession> {
          // Records already locked are not asked about again.
          if (!*session_ || !state_->isOpen()) return std::nullopt;
          return *session_;
        });
        if (!held) return false;
        auto keys = authorized(AccountCalls::keys(service_));
        if (!keys || !keys->passwordCopyStale) return false;
        queue_.onMain([&] {
          // Not a session signed out or replaced meanwhile.
          if (!*session_ || (*session_)->accountID != held->accountID) return;
          // Starts from the current session, so tokens refreshed during the call are not
          // overwritten by the older copy in `held`.
          auto next = **session_;
          next.passwordCopyStale = true;
          storeAndSet(next);
          // The stale mark is stored first, because `unlock` refuses a session without it.
          state_.set(AccountState::signedInWith(true));
        });
        return true;
      },
      [finished = std::move(finished)](bool) {
        if (finished) finished();
      });
}

}  // namespace tallowmere
