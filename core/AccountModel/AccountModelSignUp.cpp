// Sign-up: the address and password, the e-mailed code, every key of the new account made here,
// and the recovery key held until the person confirms they kept it.
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountTexts.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/ShareKeyPair.hpp"

namespace tallowmere {

namespace {
using Case = AccountOutcome::Case;
}  // namespace

void AccountModel::startSignUp(std::string email, std::string password, std::string again, Done done) {
  queue_.start<AccountOutcome>(
      [this, email = std::move(email), password = std::move(password), again = std::move(again)]() -> AccountOutcome {
        if (auto refusal = AccountTexts::refusalOfNewPassword(password, again)) return *refusal;
        if (queue_.onMain([this] { return session().has_value(); })) return AccountOutcome::of(Case::refused);
        auto address = AccountTexts::trimmedAddress(email);
        // The code is asked for before the password is stretched: a refused address costs no derivation.
        auto challenge = service_->account().signUpStart(address);
        if (!challenge) return outcomeOf(challenge.error(), log());
        queue_.onMain([&] { challengeID_ = *challenge; });
        auto salt = randomBytes(KDFParameters::saltCount);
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

void AccountModel::completeSignUp(std::string code, Done done) {
  queue_.start<AccountOutcome>(
      [this, code = std::move(code)]() -> AccountOutcome {
        struct Begun {
          base::UUID challenge;
          PendingSignUp pending;
          std::string email;
          std::uint64_t endings = 0;
        };
        auto begun = queue_.onMain([this]() -> std::optional<Begun> {
          if (!challengeID_ || !pendingSignUp_ || !*codeEmail_ || *session_) return std::nullopt;
          return Begun{*challengeID_, *pendingSignUp_, **codeEmail_, endings_};
        });
        if (!begun) return AccountOutcome::of(Case::refused);

        // A failed attempt drops everything made here; the next one makes new keys.
        auto accountID = environment_.makeAccountID();
        auto accountKey = AccountKey::make();
        auto recoveryKey = environment_.makeRecoveryKey();
        auto sharing = ShareKeyPair::make();
        auto recovery = KeyDerivation::recoverySplit(recoveryKey);
        auto passwordCopy = accountKey.wrap(begun->pending.unlockingKey, accountID, KeyCopyKind::password,
                                            KDFParameters::standard(), begun->pending.salt, AESGCM::randomNonce());
        auto recoveryCopy = accountKey.wrap(recovery.recoveryUnlockingKey, accountID, KeyCopyKind::recovery,
                                            std::nullopt, std::nullopt, AESGCM::randomNonce());
        auto privateKeyCopy = sharing.sealPrivateKey(accountKey, accountID);
        auto recoveryKeyCopy = accountKey.sealRecoveryKey(recoveryKey, accountID);
        if (!passwordCopy || !recoveryCopy || !privateKeyCopy || !recoveryKeyCopy)
          return AccountOutcome::of(Case::refused);

        SignUpRequest request;
        request.challengeID = begun->challenge;
        request.code = code;
        request.accountID = accountID;
        request.passwordSalt = begun->pending.salt;
        request.kdf = KDFParameters::standard();
        request.signInSecret = base::Bytes(begun->pending.signInSecret.view().begin(),
                                           begun->pending.signInSecret.view().end());
        request.passwordCopy = *passwordCopy;
        request.recoveryCopy = *recoveryCopy;
        request.recoverySecret = base::Bytes(recovery.recoverySecret.view().begin(), recovery.recoverySecret.view().end());
        request.publicKey = base::Bytes(sharing.publicKey().begin(), sharing.publicKey().end());
        request.privateKeyCopy = *privateKeyCopy;
        request.device = thisDevice();
        request.recoveryKeyCopy = *recoveryKeyCopy;
        auto session = service_->account().signUpComplete(request);
        if (!session) return outcomeOf(session.error(), log());

        // Kept before the session is adopted, off the main thread: the keyring may take a while.
        bool kept = keepAccountKey(accountID, accountKey);
        bool adopted = queue_.onMain([&] {
          if (!mayAdopt(begun->endings)) return false;
          local_.holdPendingRecoveryKey(recoveryKey);
          pendingRecoveryKey_.set(recoveryKey);
          pendingKeyNeedsProof_.set(false);
          adopt(*session, accountID, begun->email, false,
                {KeyCopyKind::password, KeyCopyKind::recovery, KeyCopyKind::recoveryKey});
          if (!kept) keyPresent_.set(false);
          pendingKeyReplacesOld_.set(false);
          hasRecoveryKeyCopy_.set(true);
          copyReported_ = true;
          recoveryKeyMadeAt_.set(now());
          pendingSignUp_.reset();
          challengeID_.reset();
          codeEmail_.set(std::nullopt);
          environment_.recordAccountCreated();
          return true;
        });
        if (!adopted) {
          dropServiceSession(*session);
          return AccountOutcome::of(Case::refused);
        }
        return AccountOutcome::done();
      },
      std::move(done));
}

void AccountModel::confirmRecoveryKeyKept() {
  // Only a copy the service itself reported stops the offer: a guess after a failed read does not.
  if (!copyReported_ && *pendingRecoveryKey_ && *session_) {
    if (auto key = accountKey()) {
      queue_.start([this, pending = **pendingRecoveryKey_, key = *key, accountID = (*session_)->accountID] {
        offerRecoveryKeyCopy(pending, key, accountID);
      });
    }
  }
  local_.clearPendingRecoveryKey();
  pendingRecoveryKey_.set(std::nullopt);
  pendingKeyReplacesOld_.set(false);
  pendingKeyNeedsProof_.set(false);
  if (*session_) {
    auto next = **session_;
    next.recoveryKeyGivenAt = marlowgate::Timestamp::inLocalZone(now());
    storeAndSet(next);
  }
}

void AccountModel::abandonSignUp() {
  pendingSignUp_.reset();
  challengeID_.reset();
  codeEmail_.set(std::nullopt);
}

void AccountModel::offerRecoveryKeyCopy(const RecoveryKey& key, const AccountKey& accountKey,
                                        const base::UUID& accountID) {
  auto keys = authorized(AccountCalls::keys(service_));
  if (!keys) return;
  bool held = queue_.onMain([&] {
    note(*keys);
    return keys->recoveryKeyCopy.has_value();
  });
  if (held) return;
  auto sealed = accountKey.sealRecoveryKey(key, accountID);
  if (!sealed) return;
  auto stored = authorized(AccountCalls::storeRecoveryKeyCopy(service_, *sealed));
  if (!stored) {
    (void)outcomeOf(stored.error(), log());
    return;
  }
  queue_.onMain([&] {
    hasRecoveryKeyCopy_.set(true);
    copyReported_ = true;
    if (!*session_) return;
    auto next = **session_;
    if (std::find(next.keyCopies.begin(), next.keyCopies.end(), KeyCopyKind::recoveryKey) != next.keyCopies.end())
      return;
    next.keyCopies.push_back(KeyCopyKind::recoveryKey);
    storeAndSet(next);
  });
}

void AccountModel::dropServiceSession(const ServiceSession& session) { (void)service_->account().signOut(session.accessToken); }

}  // namespace tallowmere
