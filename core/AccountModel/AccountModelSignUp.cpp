// Sign-up: the address and password, the e-mailed code, every key of the new account made here,
// and the recovery key held until the person confirms they kept it.
#include "base/Random.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountTexts.hpp"

namespace tallowmere {

namespace {
using Case = AccountOutcome::Case;
}  // namespace

// Leaves behind what the next step needs: the challenge, the address, and the salt with the two
// keys made from the password. The password itself is not put into the model's state.
void AccountModel::startSignUp(std::string email, std::string password, std::string again, Done done) {
  queue_.start<AccountOutcome>(
      [this, email = std::move(email), password = std::move(password), again = std::move(again)]() -> AccountOutcome {
        // Checked before anything is sent, so a password that is too short or typed differently
        // the second time costs no code.
        if (auto refusal = AccountTexts::refusalOfNewPassword(password, again)) return *refusal;
        if (queue_.onMain([this] { return session().has_value(); })) return AccountOutcome::of(Case::refused);
        auto address = AccountTexts::trimmedAddress(email);
        // The code is asked for before the password is stretched: a refused address costs no derivation.
        auto challenge = service_->account().signUpStart(address);
        if (!challenge) return outcomeOf(challenge.error(), log());
        // Stored before the derivation. Should that fail, `pendingSignUp_` is not set by this
        // attempt; `completeSignUp` wants both values.
        queue_.onMain([&] { challengeID_ = *challenge; });
        // The salt must stay with the keys made from it: `completeSignUp` sends it along, and a
        // later sign-in can only reach the same keys with the same salt.
        auto salt = base::randomBytes(KDFParameters::saltCount);
        auto keys = KeyDerivation::derive(password, salt, KDFParameters::standard());
        if (!keys) return AccountOutcome::of(Case::refused);
        queue_.onMain([&] {
          pendingSignUp_ = PendingSignUp{salt, keys->signInSecret, keys->unlockingKey};
          codeEmail_.set(address);
        });
        return AccountOutcome::done();
      },
      std::move(done));
}

// Only the challenge changes; the address and the keys from `startSignUp` stay as they are. On
// failure the old challenge remains, so the code already sent can still be tried.
void AccountModel::resendCode(Done done) {
  queue_.start<AccountOutcome>(
      [this]() -> AccountOutcome {
        auto challenge = queue_.onMain([this] { return challengeID_; });
        if (!challenge) return AccountOutcome::of(Case::refused);
        auto renewed = service_->account().signUpResend(*challenge);
        if (!renewed) return outcomeOf(renewed.error(), log());
        queue_.onMain([&] { challengeID_ = *renewed; });
        return AccountOutcome::done();
      },
      std::move(done));
}

// Makes the account's keys, wraps them so that the service receives only sealed copies, then
// adopts the session it answers with. The person's state changes only in the one main-thread step
// at the end.
void AccountModel::completeSignUp(std::string code, Done done) {
  queue_.start<AccountOutcome>(
      [this, code = std::move(code)]() -> AccountOutcome {
        struct Begun {
          base::UUID challenge;
          PendingSignUp pending;
          std::string email;
          std::uint64_t endings = 0;
        };
        // All of it is copied in one hop, with the count of endings, so a session ended while the
        // service works can be noticed before adopting.
        auto begun = queue_.onMain([this]() -> std::optional<Begun> {
          if (!challengeID_ || !pendingSignUp_ || !*codeEmail_ || *session_) return std::nullopt;
          return Begun{*challengeID_, *pendingSignUp_, **codeEmail_, endings_};
        });
        if (!begun) return AccountOutcome::of(Case::refused);

        // A failed attempt drops everything made here; the next one makes new keys.
        auto accountID = environment_.account.makeAccountID();
        auto accountKey = AccountKey::make();
        auto recoveryKey = environment_.account.makeRecoveryKey();
        auto sharing = ShareKeyPair::make();
        auto recovery = KeyDerivation::recoverySplit(recoveryKey);
        auto passwordCopy = accountKey.wrap(begun->pending.unlockingKey, accountID, KeyCopyKind::password,
                                            KDFParameters::standard(), begun->pending.salt, AESGCM::randomNonce());
        // No salt or costs go with this copy: its key comes from `recoverySplit`, which takes the
        // recovery key alone.
        auto recoveryCopy = accountKey.wrap(recovery.recoveryUnlockingKey, accountID, KeyCopyKind::recovery,
                                            std::nullopt, std::nullopt, AESGCM::randomNonce());
        // The private key and the recovery key are sealed with the account key, so whoever opens
        // either copy of the account key can reach both.
        auto privateKeyCopy = sharing.sealPrivateKey(accountKey, accountID);
        auto recoveryKeyCopy = accountKey.sealRecoveryKey(recoveryKey, accountID);
        // One failed seal stops the sign-up before the request, so no account is made with a copy
        // missing.
        if (!passwordCopy || !recoveryCopy || !privateKeyCopy || !recoveryKeyCopy)
          return AccountOutcome::of(Case::refused);

        SignUpRequest request;
        request.challengeID = begun->challenge;
        request.code = code;
        request.accountID = accountID;
        request.passwordSalt = begun->pending.salt;
        // Must be the same costs as in `startSignUp` and in the password copy above. If they
        // differed, a later sign-in would derive other keys from the right password.
        request.kdf = KDFParameters::standard();
        // The sign-in secret goes to the service; the unlocking key made beside it does not, it
        // has only wrapped the password copy.
        request.signInSecret =
            base::Bytes(begun->pending.signInSecret.view().begin(), begun->pending.signInSecret.view().end());
        request.passwordCopy = *passwordCopy;
        request.recoveryCopy = *recoveryCopy;
        request.recoverySecret =
            base::Bytes(recovery.recoverySecret.view().begin(), recovery.recoverySecret.view().end());
        request.publicKey = base::Bytes(sharing.publicKey().begin(), sharing.publicKey().end());
        request.privateKeyCopy = *privateKeyCopy;
        request.device = thisDevice();
        request.recoveryKeyCopy = *recoveryKeyCopy;
        auto session = service_->account().signUpComplete(request);
        // The challenge and the pending keys stay in place, so after a mistyped code the person
        // can try again without starting over.
        if (!session) return outcomeOf(session.error(), log());

        // Kept before the session is adopted, off the main thread: the keyring may take a while.
        bool kept = keepAccountKey(accountID, accountKey);
        bool adopted = queue_.onMain([&] {
          // With the count at 4 when the work began, a sign-out meanwhile makes it 5, and this
          // session is turned down.
          if (!mayAdopt(begun->endings)) return false;
          local_.holdPendingRecoveryKey(recoveryKey);
          recoveryKey_->madeAtSignUp(recoveryKey);
          // The last argument names the kinds of key copy the request has just given the service.
          adopt(*session, accountID, begun->email, false,
                {KeyCopyKind::password, KeyCopyKind::recovery, KeyCopyKind::recoveryKey});
          // A failed keyring write does not undo the sign-up; it only shows the key as not
          // present. Set after `adopt`, so this value is the one that stays.
          if (!kept) keyPresent_.set(false);
          recoveryKey_->keptAtSignUp(now());
          // With these cleared, a second `completeSignUp` is refused at its first check.
          pendingSignUp_.reset();
          challengeID_.reset();
          codeEmail_.set(std::nullopt);
          environment_.recordAccountCreated();
          return true;
        });
        // The service opened a session that nothing here will use, so it is ended there.
        if (!adopted) {
          dropServiceSession(*session);
          return AccountOutcome::of(Case::refused);
        }
        return AccountOutcome::done();
      },
      std::move(done));
}

// Changes the fields directly instead of going through `queue_`, so call it on the main thread,
// where the other methods touch them. Afterwards `resendCode` and `completeSignUp` refuse until a
// new start.
void AccountModel::abandonSignUp() {
  pendingSignUp_.reset();
  challengeID_.reset();
  codeEmail_.set(std::nullopt);
}

// For a session that was never adopted, so there is no local state to clear and the answer changes
// nothing.
void AccountModel::dropServiceSession(const ServiceSession& session) {
  (void)service_->account().signOut(session.accessToken);
}

}  // namespace tallowmere
