// The ways into an existing account: sign-in with the password, recovery with the recovery key
// and a new password, and a reset of the password by an e-mailed code.
#include <algorithm>

#include "base/Random.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountTexts.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Case = AccountOutcome::Case;

base::Bytes bytesOfKey(const SymmetricKey& key) { return base::Bytes(key.view().begin(), key.view().end()); }

// Status and code must both match; a 401 with another code is left to outcomeOf.
bool isRecoveryRefusal(const ServiceError& error) {
  auto refusal = std::get_if<ServiceRefused>(&error);
  return refusal && refusal->status == 401 && refusal->code == "keys.recovery_wrong";
}

}  // namespace

// The plain std::get relies on StepFailure holding nothing but these two kinds; a third would make
// it throw std::bad_variant_access.
AccountOutcome AccountModel::outcomeOfStep(const StepFailure& failure) const {
  if (auto service = std::get_if<ServiceError>(&failure)) return outcomeOf(*service, log());
  return outcomeOf(std::get<KeyDerivationFailure>(failure), log());
}

// Derives the password's keys with the service's salt and costs, then leaves the rest to
// signInWithKeys. The session is checked at the start and again at adoption, because other work on
// the main thread can run during the requests.
void AccountModel::signIn(std::string email, std::string password, Done done) {
  queue_.start<AccountOutcome>(
      [this, email = std::move(email), password = std::move(password)]() -> AccountOutcome {
        // Another account is never adopted over the one signed in.
        auto endings = queue_.onMain([this]() -> std::optional<std::uint64_t> {
          if (*session_) return std::nullopt;
          // Read in the same step as the check for a session and carried through every request, so
          // that mayAdopt can compare it with the count at the end.
          return endings_;
        });
        if (!endings) return AccountOutcome::of(Case::refused);
        // The trimmed form is used for the parameters and for the sign-in, so a stray space cannot
        // make the two requests name different addresses.
        auto address = AccountTexts::trimmedAddress(email);
        auto parameters = service_->account().signInParameters(address);
        if (!parameters) return outcomeOf(parameters.error(), log());
        auto keys = KeyDerivation::derive(password, parameters->salt, parameters->kdf);
        if (!keys) return outcomeOf(keys.error(), log());
        return signInWithKeys(address, *keys, parameters->salt, parameters->kdf, *endings);
      },
      std::move(done));
}

// Shared by signIn and completeEmailReset. Once the service has accepted the sign-in a live
// session exists there, so each path from then on must either adopt it or call dropServiceSession;
// a new early return has to do the same.
AccountOutcome AccountModel::signInWithKeys(const std::string& email, const PasswordKeys& keys, const base::Bytes& salt,
                                            const KDFParameters& kdf, std::uint64_t endings) {
  auto signedIn = service_->account().signIn(email, bytesOfKey(keys.signInSecret), thisDevice());
  if (!signedIn) return outcomeOf(signedIn.error(), log());
  // The token is passed by hand because authorized takes its token from the held session, and none
  // is held yet.
  auto held = service_->account().keys(signedIn->session.accessToken);
  if (!held) {
    // A session this computer will not keep is not left live on the service.
    dropServiceSession(signedIn->session);
    return outcomeOf(held.error(), log());
  }

  // A computer that signs in to an account whose other computers sync is asked whether it does too
  // (once its records are open, when they are locked).
  const bool othersSync = AccountSync::othersSync(*service_, signedIn->session.accessToken);
  // The service's password copy does not match the current password, as can follow an e-mailed
  // reset, which sends no newly wrapped account key. The session is adopted as stale without
  // unwrapping anything, and the password's keys are kept in lockedKeys_ with their salt and
  // costs. While it is stale, changePassword and replaceRecoveryKey refuse.
  if (signedIn->passwordCopyStale) {
    bool adopted = queue_.onMain([&] {
      // The check and the adoption share one step on the main thread, so no other main-thread work
      // can come between them. The service was asked about syncing beforehand, since a request in
      // here would hold up that thread.
      if (!mayAdopt(endings)) return false;
      lockedKeys_ = LockedKeys{keys.signInSecret, keys.unlockingKey, salt, kdf};
      adopt(signedIn->session, signedIn->accountID, signedIn->email, true, held->kinds());
      record(events::accountSignedIn());
      sync().joined(othersSync);
      return true;
    });
    if (!adopted) dropServiceSession(signedIn->session);
    return adopted ? AccountOutcome::done() : AccountOutcome::of(Case::refused);
  }

  std::optional<AccountKey> opened;
  // A missing copy and one that will not open both leave opened empty. The sign-in then ends as a
  // wrong password, even though the service accepted the secret, because the session would have no
  // account key to work with.
  if (held->passwordCopy) {
    if (auto key =
            AccountKey::unwrap(*held->passwordCopy, keys.unlockingKey, signedIn->accountID, KeyCopyKind::password))
      opened = *key;
  }
  if (!opened) {
    log().error(LogCategories::account, "keys.password_wrong");
    dropServiceSession(signedIn->session);
    return AccountOutcome::of(Case::passwordWrong);
  }
  // Bytes kept here stay only when they are this very key: other bytes would hide it for good.
  auto stored = readAccountKey(signedIn->accountID);
  // Checked from left to right: the read worked, a key was there, and it equals the opened one. A
  // failed read, an empty place or a different key each lead to a write, and a failed write does
  // not stop the sign-in.
  bool same = stored && *stored && **stored == *opened;
  if (!same) (void)keepAccountKey(signedIn->accountID, *opened);
  bool adopted = queue_.onMain([&] {
    if (!mayAdopt(endings)) return false;
    adopt(signedIn->session, signedIn->accountID, signedIn->email, false, held->kinds());
    record(events::accountSignedIn());
    sync().joined(othersSync);
    return true;
  });
  if (!adopted) dropServiceSession(signedIn->session);
  return adopted ? AccountOutcome::done() : AccountOutcome::of(Case::refused);
}

// Works in two requests: recoveryOpen exchanges the recovery secret for a token and the wrapped
// account key, and recoveryComplete sends that key sealed under the new password. In between, the
// key is unwrapped here, which proves the typed key fits. Nothing is stored on this computer
// before the second request succeeds, so the earlier returns have nothing to undo.
void AccountModel::recover(std::string email, std::string typedKey, std::string password, std::string again,
                           Done done) {
  queue_.start<AccountOutcome>(
      [this, email = std::move(email), typedKey = std::move(typedKey), password = std::move(password),
       again = std::move(again)]() -> AccountOutcome {
        if (auto refusal = AccountTexts::refusalOfNewPassword(password, again)) return *refusal;
        auto wrongKey = [this] {
          log().error(LogCategories::account, "keys.recovery_wrong");
          return AccountOutcome::of(Case::recoveryKeyWrong);
        };
        auto judged = [&](const ServiceError& error) {
          return isRecoveryRefusal(error) ? wrongKey() : outcomeOf(error, log());
        };
        auto recoveryKey = RecoveryKey::parse(typedKey);
        // A key that does not parse gets the same answer as one the service refuses, without a
        // request being sent.
        if (!recoveryKey) return wrongKey();
        auto endings = queue_.onMain([this]() -> std::optional<std::uint64_t> {
          if (*session_) return std::nullopt;
          return endings_;
        });
        if (!endings) return AccountOutcome::of(Case::refused);

        auto address = AccountTexts::trimmedAddress(email);
        auto split = KeyDerivation::recoverySplit(*recoveryKey);
        auto opened = service_->account().recoveryOpen(address, bytesOfKey(split.recoverySecret));
        if (!opened) return judged(opened.error());
        // No session exists yet to name the account, so its ID is read from the recovery token;
        // unwrapping the copy and sealing the new one both need it.
        auto accountID = AccountTexts::accountID(opened->recoveryToken);
        if (!accountID) return wrongKey();
        auto accountKey =
            AccountKey::unwrap(opened->recoveryCopy, split.recoveryUnlockingKey, *accountID, KeyCopyKind::recovery);
        if (!accountKey) return wrongKey();
        auto newPassword = sealUnderNewPassword(*accountKey, password, *accountID);
        if (!newPassword) return newPassword.error();
        auto session = service_->account().recoveryComplete(opened->recoveryToken, *newPassword, thisDevice());
        if (!session) return judged(session.error());

        // Written before adoption, so the session does not become visible ahead of its key. The
        // result is remembered because a failed write does not stop the recovery.
        bool kept = keepAccountKey(*accountID, *accountKey);
        const bool othersSync = AccountSync::othersSync(*service_, session->accessToken);
        bool adopted = queue_.onMain([&] {
          if (!mayAdopt(*endings)) return false;
          // The session is not stale, as the password copy was sealed a moment ago. Both kinds are
          // listed because recoveryComplete has just received the password copy and the recovery
          // copy was opened above.
          adopt(*session, *accountID, address, false, {KeyCopyKind::password, KeyCopyKind::recovery});
          sync().joined(othersSync);
          // Whether this computer holds the key is what the write did, not what was hoped.
          keyPresent_.set(kept);
          return true;
        });
        if (!adopted) {
          dropServiceSession(*session);
          return AccountOutcome::of(Case::refused);
        }
        // Offered only after the adoption succeeded; a refused one returns above. The typed key is
        // at hand only in this operation.
        recoveryKey_->offerRecoveryKeyCopy(*recoveryKey, *accountKey, *accountID);
        queue_.onMain([this] { record(events::accountSignedIn()); });
        return AccountOutcome::done();
      },
      std::move(done));
}

void AccountModel::startEmailReset(std::string email, Done done) {
  queue_.start<AccountOutcome>(
      [this, email = std::move(email)] {
        return startCodeChallenge(
            email, [this](const std::string& address) { return service_->account().passwordResetStart(address); });
      },
      std::move(done));
}

// Takes the request as a parameter and keeps the rest in one place: no session may be held, the
// address is trimmed, and the challenge is remembered for the step that takes the code. It waits
// for the service, so it has to run inside a queued operation.
AccountOutcome AccountModel::startCodeChallenge(
    const std::string& email, const std::function<ServiceResult<base::UUID>(const std::string&)>& start) {
  if (queue_.onMain([this] { return session_->has_value(); })) return AccountOutcome::of(Case::refused);
  auto address = AccountTexts::trimmedAddress(email);
  auto challenge = start(address);
  if (!challenge) return outcomeOf(challenge.error(), log());
  // The challenge and its address are set together because completeEmailReset needs both. A failed
  // start returns before this point and leaves an earlier challenge usable; a successful one
  // replaces it.
  queue_.onMain([&] {
    challengeID_ = *challenge;
    codeEmail_.set(address);
  });
  return AccountOutcome::done();
}

// Sets the new password by challenge and code, then signs in with the keys it has just derived. No
// account key is at hand here, so none is sealed under the new password, and signInWithKeys
// handles the stale copy if the service reports one.
void AccountModel::completeEmailReset(std::string code, std::string password, std::string again, Done done) {
  queue_.start<AccountOutcome>(
      [this, code = std::move(code), password = std::move(password), again = std::move(again)]() -> AccountOutcome {
        if (auto refusal = AccountTexts::refusalOfNewPassword(password, again)) return *refusal;
        struct Begun {
          base::UUID challenge;
          std::string email;
          std::uint64_t endings = 0;
        };
        auto begun = queue_.onMain([this]() -> std::optional<Begun> {
          if (!challengeID_ || !*codeEmail_ || *session_) return std::nullopt;
          return Begun{*challengeID_, **codeEmail_, endings_};
        });
        if (!begun) return AccountOutcome::of(Case::refused);
        auto salt = base::randomBytes(KDFParameters::saltCount);
        auto keys = KeyDerivation::derive(password, salt, KDFParameters::standard());
        if (!keys) return outcomeOf(keys.error(), log());
        auto reset = service_->account().passwordResetComplete(begun->challenge, code, bytesOfKey(keys->signInSecret),
                                                               salt, KDFParameters::standard());
        // The challenge is kept on failure, so after a mistyped code the person can try again
        // without asking for another.
        if (!reset) return outcomeOf(reset.error(), log());
        // Cleared before the sign-in, because the reset has already used the challenge. If the
        // sign-in then fails the new password still stands, and the way in is signIn.
        queue_.onMain([this] {
          challengeID_.reset();
          codeEmail_.set(std::nullopt);
        });
        // The service now holds exactly this salt and these costs: the keys just made sign in,
        // without stretching the password a second time.
        return signInWithKeys(begun->email, *keys, salt, KDFParameters::standard(), begun->endings);
      },
      std::move(done));
}

}  // namespace tallowmere
