// The double's keys, recovery and password operations.

#include <chrono>
#include <mutex>

#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountCodes.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// Answers the calls for key copies, recovery and passwords by changing the account under the
// gate's lock. A password changes in three ways: `replacePassword` from a signed-in session,
// `recoveryOpen` followed by `recoveryComplete`, or a reset by code. The first two store a
// complete `NewPassword` and clear `passwordCopyStale`. A reset changes only what sign-in needs
// and sets that flag, and while it stands `keys` withholds the copies from locked sessions and
// `replaceRecoveryKey` refuses.
constexpr std::chrono::seconds fakeServiceRecoverySeconds{600};

// "<account id>.<expiry in whole milliseconds since 1970>.<32 random bytes>".
std::string fakeServiceRecoveryToken(const base::UUID& accountID, RulesMoment expiresAt) {
  // Rounded down to whole milliseconds: 1.0009 seconds after 1970 gives "1000". The calls below go
  // by the `expiresAt` kept in the table and do not read this text back.
  const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(expiresAt.time_since_epoch()).count();
  return Wire::idText(accountID) + "." + std::to_string(milliseconds) + "." + rulesToken();
}

std::vector<KeyCopyKind> fakeServiceCopyKinds(const RulesAccount& account) {
  // The first two kinds are listed for any account, the third only once the account holds such a
  // copy.
  std::vector<KeyCopyKind> kinds{KeyCopyKind::password, KeyCopyKind::recovery};
  if (account.recoveryKeyCopy) kinds.push_back(KeyCopyKind::recoveryKey);
  return kinds;
}

// The fields change together because they belong to one password: a new hash beside the old salt
// would lock out a client that derives its secret from that salt. Ending sessions is left to the
// callers.
void fakeServiceStorePassword(RulesAccount& account, const NewPassword& password) {
  account.signInHash = rulesDigest(password.signInSecret);
  account.salt = password.salt;
  account.kdf = password.kdf;
  account.passwordCopy = password.passwordCopy;
  account.passwordCopyStale = false;
}

}  // namespace

ServiceResult<ServiceKeys> RulesAccounts::keys(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/keys", std::nullopt); !logged) return std::unexpected(logged.error());
  return gate_.underLockAsAccount(accessToken, true, [&](AccountRules::Found& found) -> ServiceResult<ServiceKeys> {
    const RulesAccount& account = *found.account;
    ServiceKeys keys;
    // An account that has not replaced its recovery key reports the moment of its own creation.
    keys.recoveryKeyMadeAt = account.recoveryReplacedAt.value_or(account.createdAt);
    keys.copies = fakeServiceCopyKinds(account);
    // A locked session learns only that the copy is stale: it gets no copy to open.
    if (found.session->locked && account.passwordCopyStale) {
      keys.passwordCopyStale = true;
      return keys;
    }
    // An open session gets the password copy even when it is stale, with the flag beside it. A
    // locked session comes this far only when the copy is not stale.
    keys.passwordCopy = account.passwordCopy;
    keys.recoveryCopy = account.recoveryCopy;
    keys.publicKey = account.publicKey;
    keys.privateKeyCopy = account.privateKeyCopy;
    keys.passwordCopyStale = account.passwordCopyStale;
    keys.recoveryKeyCopy = account.recoveryKeyCopy;
    return keys;
  });
}

ServiceResult<ServiceMoment> RulesAccounts::replaceRecoveryKey(const std::string& accessToken,
                                                               const NewRecoveryKey& recoveryKey) {
  gate_.answerDelay();
  if (auto logged = gate_.take("PUT", "/v1/keys/recovery", Wire::keysRecovery(recoveryKey)); !logged)
    return std::unexpected(logged.error());
  // Declared outside the block so that the lock is released before the answer is given or dropped.
  RulesMoment storedAt;
  bool dropAnswer = false;
  {
    std::lock_guard held(gate_.lock());
    auto found = gate_.rules().account(accessToken, false);
    if (!found) return std::unexpected(found.error());
    RulesAccount& account = *found->account;
    // After a password reset the recovery key cannot be replaced until a new password copy is
    // stored.
    if (account.passwordCopyStale) return rulesRefusal(403, "keys.records_locked");
    storedAt = gate_.now();
    // Hash and copies are replaced in one go: `recoveryOpen` checks the hash and hands out the
    // copy, so a new hash beside an old copy would admit a secret whose copy was made for another.
    account.recoveryHash = rulesDigest(recoveryKey.recoverySecret);
    account.recoveryCopy = recoveryKey.recoveryCopy;
    account.recoveryKeyCopy = recoveryKey.recoveryKeyCopy;
    // The stored moment is also the one returned, so `keys` later reports the same time as this
    // answer.
    account.recoveryReplacedAt = storedAt;
    // Asked for only once the change is made, so a refused call does not use it up.
    dropAnswer = gate_.ruleKnobs().takeDropAfterCommit();
  }
  // The change stays: only the answer is lost.
  if (dropAnswer) return rulesUnreachable();
  return storedAt;
}

ServiceDone RulesAccounts::storeRecoveryKeyCopy(const std::string& accessToken, const SealedBytes& recoveryKeyCopy) {
  if (auto logged = gate_.take("POST", "/v1/keys/recovery-key-copy", Wire::keysRecoveryKeyCopy(recoveryKeyCopy));
      !logged)
    return logged;
  return gate_.underLockAsAccount(accessToken, false, [&](AccountRules::Found& found) -> ServiceDone {
    RulesAccount& account = *found.account;
    // Fills a gap but does not overwrite: a second call gets 409 even with the same copy.
    // `replaceRecoveryKey` is the call that puts a new one in place.
    if (account.recoveryKeyCopy) return rulesRefusal(409, "keys.copy_exists");
    account.recoveryKeyCopy = recoveryKeyCopy;
    return {};
  });
}

ServiceDone RulesAccounts::proveCurrentPassword(const std::string& accessToken,
                                                const base::Bytes& currentSignInSecret) {
  gate_.answerDelay();
  if (auto logged = gate_.take("POST", "/v1/account/password-proof", Wire::passwordProof(currentSignInSecret)); !logged)
    return logged;
  // The outcome of the check is the whole answer; no password or session field is changed here.
  return gate_.underLockAsAccount(accessToken, false, [&](AccountRules::Found& found) {
    return gate_.rules().checkOpenAccountSecret(*found.account, currentSignInSecret);
  });
}

ServiceDone RulesAccounts::replacePassword(const std::string& accessToken, const NewPassword& password,
                                           const std::optional<std::string>& recoveryToken,
                                           const std::optional<base::Bytes>& currentSignInSecret) {
  gate_.answerDelay();
  if (auto logged =
          gate_.take("PUT", "/v1/keys/password", Wire::keysPassword(password, recoveryToken, currentSignInSecret));
      !logged)
    return logged;
  return gate_.underLockAsAccount(accessToken, true, [&](AccountRules::Found& found) -> ServiceDone {
    AccountRules rules = gate_.rules();
    RulesAccount& account = *found.account;
    RulesSession& session = *found.session;

    // The token must be known, belong to this account and still be in time. One that fails is not
    // refused for it: the call goes on to ask for the current secret, as if no token had been
    // sent.
    bool tokenHolds = false;
    if (recoveryToken) {
      auto entry = host_.accountTables().recoveryTokens.find(tokenDigest(*recoveryToken));
      tokenHolds = entry != host_.accountTables().recoveryTokens.end() && entry->second.accountID == account.id &&
                   entry->second.expiresAt > gate_.now();
    }
    if (!tokenHolds) {
      // A locked session with a stale copy can get past this point only with a recovery token. An
      // open session may still prove the current secret, which after a reset is the new one.
      if (session.locked && account.passwordCopyStale) return rulesRefusal(403, "keys.records_locked");
      if (auto proved = rules.checkCurrentSecret(account.email, currentSignInSecret); !proved) return proved;
    }
    // The checks are over by here, so a refusal leaves session and password as they were. The
    // calling session stays signed in and is unlocked; the others end.
    session.locked = false;
    rules.endOtherSessions(account.id, accessToken);
    fakeServiceStorePassword(account, password);
    return {};
  });
}

ServiceResult<RecoveryOpened> RulesAccounts::recoveryOpen(const std::string& email, const base::Bytes& recoverySecret) {
  gate_.answerDelay();
  if (auto logged = gate_.take("POST", "/v1/recovery/open", Wire::recoveryOpen(email, recoverySecret)); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  // The same failure record as sign-in: failed recoveries and sign-ins of one address add up.
  auto found = gate_.rules().accountWithSecret(lowercasedEmail(email), recoverySecret, &RulesAccount::recoveryHash,
                                               "keys.recovery_wrong", {401, "keys.recovery_wrong"});
  if (!found) return std::unexpected(found.error());
  const RulesAccount& account = **found;
  // Opened at 09:30:00, the token works until just before 09:40:00; at that very moment
  // `recoveryComplete` already refuses it.
  const RulesMoment expiresAt = gate_.now() + fakeServiceRecoverySeconds;
  std::string token = fakeServiceRecoveryToken(account.id, expiresAt);
  // Only the digest is kept as the key; the token itself leaves with the answer.
  host_.accountTables().recoveryTokens[tokenDigest(token)] = RulesRecoveryToken{account.id, expiresAt};
  return RecoveryOpened{account.recoveryCopy, std::move(token)};
}

ServiceResult<ServiceSession> RulesAccounts::recoveryComplete(const std::string& recoveryToken,
                                                              const NewPassword& password,
                                                              const ServiceDevice& device) {
  if (auto logged =
          gate_.take("POST", "/v1/recovery/complete", Wire::recoveryComplete(recoveryToken, password, device));
      !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  AccountRules rules = gate_.rules();
  auto entry = host_.accountTables().recoveryTokens.find(tokenDigest(recoveryToken));
  // An unknown token, an expired one and one whose account is gone get the same 401, so the answer
  // does not tell them apart.
  if (entry == host_.accountTables().recoveryTokens.end() || entry->second.expiresAt <= gate_.now())
    return rulesRefusal(401, "keys.recovery_wrong");
  RulesAccount* account = rules.accountWithID(entry->second.accountID);
  if (!account) return rulesRefusal(401, "keys.recovery_wrong");
  fakeServiceStorePassword(*account, password);
  // Erased only now, since the account was looked up through this entry. A second completion with
  // the same token gets 401.
  host_.accountTables().recoveryTokens.erase(entry);
  const base::UUID accountID = account->id;
  // No session is spared. The new session is made afterwards, as it would otherwise be ended with
  // the rest.
  rules.endOtherSessions(accountID, std::nullopt);
  return rules.makeSession(accountID, device, false);
}

ServiceResult<base::UUID> RulesAccounts::passwordResetStart(const std::string& email) {
  if (auto logged = gate_.take("POST", "/v1/password-reset/start", Wire::email(email)); !logged)
    return std::unexpected(logged.error());
  // The purpose text must match the one `passwordResetComplete` gives to `checkCode`.
  return sendCodeToAccount(gate_, host_, email, "password_reset");
}

ServiceDone RulesAccounts::passwordResetComplete(const base::UUID& challengeID, const std::string& code,
                                                 const base::Bytes& signInSecret, const base::Bytes& salt,
                                                 const KDFParameters& kdf) {
  if (auto logged = gate_.take("POST", "/v1/password-reset/complete",
                               Wire::resetComplete(challengeID, code, signInSecret, salt, kdf));
      !logged)
    return logged;
  std::lock_guard held(gate_.lock());
  auto email = gate_.rules().checkCode(challengeID, code, "password_reset");
  if (!email) return std::unexpected(email.error());
  auto entry = host_.accountTables().accounts.find(*email);
  // A code that holds for an address without an account is answered like a wrong code.
  if (entry == host_.accountTables().accounts.end()) return rulesRefusal(400, "account.code_wrong");
  RulesAccount& account = entry->second;
  // The copy stays sealed under the old password: it is stale until a device re-seals it.
  account.signInHash = rulesDigest(signInSecret);
  account.salt = salt;
  account.kdf = kdf;
  account.passwordCopyStale = true;
  account.passwordResetAt = gate_.now();
  const base::UUID id = account.id;
  // Only locked sessions end. Open ones go on, and one of them can store a fresh copy through
  // `replacePassword` by proving the new secret.
  host_.accountTables().sessions.eraseIf(
      [&](const auto& session) { return session.second.accountID == id && session.second.locked; });
  return {};
}

}  // namespace tallowmere
