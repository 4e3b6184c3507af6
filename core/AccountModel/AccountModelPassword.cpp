// The password: changing it, proving the current one, and the owner's confirmation before the
// recovery key is shown or replaced.
#include "base/Random.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountTexts.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Case = AccountOutcome::Case;

}  // namespace

// Asks the service for the salt and costs it holds for this address, since any others would turn
// the right password into a different secret. The failure keeps its origin: a ServiceError from
// the request, a KeyDerivationFailure from the derivation. Callers take the two apart because only
// a service refusal can mean a wrong password. It waits for the network and the derivation, so
// call it from a queued operation, not from the main thread.
std::expected<SymmetricKey, AccountModel::StepFailure> AccountModel::currentSignInSecret(const std::string& password,
                                                                                         const std::string& email) {
  auto parameters = service_->account().signInParameters(email);
  if (!parameters) return std::unexpected(StepFailure{parameters.error()});
  auto keys = KeyDerivation::derive(password, parameters->salt, parameters->kdf);
  if (!keys) return std::unexpected(StepFailure{keys.error()});
  return keys->signInSecret;
}

// Seals the unchanged account key under a freshly salted password, for changePassword and recover
// alike. Data encrypted with the account key is not touched; only the wrapping is new. The account
// ID and the copy kind given to wrap are the ones signInWithKeys hands to unwrap, so the two
// places have to change together.
std::expected<NewPassword, AccountOutcome> AccountModel::sealUnderNewPassword(const AccountKey& key,
                                                                              const std::string& password,
                                                                              const base::UUID& accountID) const {
  auto salt = base::randomBytes(KDFParameters::saltCount);
  auto keys = KeyDerivation::derive(password, salt, KDFParameters::standard());
  if (!keys) return std::unexpected(outcomeOf(keys.error(), log()));
  auto copy = key.wrap(keys->unlockingKey, accountID, KeyCopyKind::password, KDFParameters::standard(), salt,
                       AESGCM::randomNonce());
  if (!copy) return std::unexpected(AccountOutcome::of(Case::refused));
  // The salt and costs go out beside the secret and must be the very ones used in derive above,
  // because the next sign-in derives from what the service hands back.
  return NewPassword{base::Bytes(keys->signInSecret.view().begin(), keys->signInSecret.view().end()), salt,
                     KDFParameters::standard(), *copy};
}

// The typed passwords and the session are checked first, then the current secret is derived, the
// account key is read from this computer and sealed, and one signed-in request replaces the
// password. Each return before that request leaves the service's password as it was. Nothing is
// written to the key store on success, because the account key stays the same.
void AccountModel::changePassword(std::string current, std::string next, std::string again, Done done) {
  queue_.start<AccountOutcome>(
      [this, current = std::move(current), next = std::move(next), again = std::move(again)]() -> AccountOutcome {
        if (auto refusal = AccountTexts::refusalOfNewPassword(next, again)) return *refusal;
        // A stale copy is replaced by unlocking, not here.
        auto held = queue_.onMain([this]() -> std::optional<AccountSession> {
          if (!*session_ || (*session_)->passwordCopyStale) return std::nullopt;
          return *session_;
        });
        if (!held) return AccountOutcome::of(Case::refused);
        auto wrongCurrent = [this] {
          log().error(LogCategories::account, "keys.password_wrong");
          return AccountOutcome::of(Case::currentPasswordWrong);
        };
        // Serves both the parameter request and the change itself. The refusal's code alone
        // decides here, and asksForRenewal exempts the same code, so a mistyped password comes
        // back through authorized instead of refreshing the token.
        auto judged = [&](const ServiceError& error) {
          auto refusal = std::get_if<ServiceRefused>(&error);
          if (refusal && refusal->code == "keys.current_password_wrong") return wrongCurrent();
          return outcomeOf(error, log());
        };

        auto secret = currentSignInSecret(current, held->email);
        if (!secret) {
          if (auto service = std::get_if<ServiceError>(&secret.error())) return judged(*service);
          return outcomeOfStep(secret.error());
        }
        // The result has two layers: the read can fail, or succeed and find no key. Both end as a
        // missing key, since there is then nothing to seal under the new password.
        auto read = readAccountKey(held->accountID);
        std::optional<AccountKey> key;
        if (read && *read) key = std::move(**read);
        if (!key) {
          log().error(LogCategories::account, "keys.missing_on_device");
          return AccountOutcome::of(Case::refused);
        }
        auto password = sealUnderNewPassword(*key, next, held->accountID);
        if (!password) return password.error();
        base::Bytes currentSecret(secret->view().begin(), secret->view().end());
        // authorized may run this request twice, the second time with a renewed token. Everything
        // was sealed beforehand, so both runs carry the same salt, secret and copy.
        auto replaced = authorized(AccountCalls::changePassword(service_, *password, currentSecret));
        if (!replaced) return judged(replaced.error());
        return AccountOutcome::done();
      },
      std::move(done));
}

// Derives the secret as changePassword does, but sends it only to be checked; the password and its
// copy stay as they are.
void AccountModel::proveCurrentPassword(std::string password, Done done) {
  queue_.start<AccountOutcome>(
      [this, password = std::move(password)]() -> AccountOutcome {
        auto held = queue_.onMain([this] { return session(); });
        if (!held) return AccountOutcome::of(Case::refused);
        auto judged = [&](const ServiceError& error) {
          auto refusal = std::get_if<ServiceRefused>(&error);
          if (refusal && refusal->status == 403 && refusal->code == "keys.current_password_wrong") {
            log().error(LogCategories::account, "keys.password_wrong");
            return AccountOutcome::of(Case::currentPasswordWrong);
          }
          return outcomeOf(error, log());
        };
        auto secret = currentSignInSecret(password, held->email);
        if (!secret) {
          if (auto service = std::get_if<ServiceError>(&secret.error())) return judged(*service);
          return outcomeOfStep(secret.error());
        }
        base::Bytes bytes(secret->view().begin(), secret->view().end());
        auto proved = authorized(AccountCalls::proveCurrentPassword(service_, bytes));
        if (!proved) return judged(proved.error());
        // Reached only after the service accepted the secret. It runs on the main thread and
        // finishes before the outcome is returned, so whoever gets done finds the proof already
        // noted.
        queue_.onMain([this] { recoveryKey_->provedPassword(); });
        return AccountOutcome::done();
      },
      std::move(done));
}

void AccountModel::confirmLogin(LoginReason reason, Answer<LoginAnswer> answer) {
  // The check waits for the person at the system's prompt: never on the main thread.
  queue_.start<LoginAnswer>(
      [this, reason] {
        // Without a login check the answer is refused, so a missing check can never pass for a
        // confirmation.
        return environment_.loginCheck ? environment_.loginCheck->confirm(reason) : LoginAnswer::refused;
      },
      std::move(answer));
}

}  // namespace tallowmere
