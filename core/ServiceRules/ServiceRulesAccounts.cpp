// The double's sign-up, sign-in, refresh and sign-out.

#include <algorithm>
#include <mutex>

#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountCodes.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// Mixed with an unknown address into the salt of its decoy parameters; never sent.
constexpr std::string_view fakeServiceDecoyLabel = "tmdcoy";

// Parameters for an address without an account: stable per address and of the same form as a real
// answer, so that the answer does not tell whether the address is registered.
SignInParameters fakeServiceDecoyParameters(const std::string& loweredEmail) {
  base::Bytes label = base::bytesOf(std::string(fakeServiceDecoyLabel) + loweredEmail);
  base::Bytes digest = rulesDigest(label);
  // Cut to 16 bytes to serve as the salt. As it comes from the label and the address alone, asking
  // twice gives the same salt.
  digest.resize(16);
  return SignInParameters{std::move(digest), KDFParameters::standard()};
}

}  // namespace

ServiceResult<base::UUID> RulesAccounts::signUpStart(const std::string& email) {
  gate_.answerDelay();
  if (auto logged = gate_.take("POST", "/v1/sign-up/start", Wire::email(email)); !logged)
    return std::unexpected(logged.error());
  // The check gets the lowercased address, the form the accounts are keyed by, so a capitalised
  // spelling of a registered address is refused too. An empty result means the code may be sent.
  return sendAccountCode(
      gate_, host_, email, "sign_up", [&](const std::string& lowered) -> std::optional<ServiceResult<base::UUID>> {
        // An address refused by the knobs gets the same answer as one that is really taken.
        if (host_.accountTables().accounts.contains(lowered) || gate_.ruleKnobs().refusesEveryEmail())
          return rulesRefusal(409, "account.email_taken");
        return std::nullopt;
      });
}

// Replaces a pending sign-up challenge with a new one for the same address. The client must go on
// with the id returned here, because the old one is spent.
ServiceResult<base::UUID> RulesAccounts::signUpResend(const base::UUID& challengeID) {
  if (auto logged = gate_.take("POST", "/v1/sign-up/resend", Wire::challenge(challengeID)); !logged)
    return std::unexpected(logged.error());
  AccountRules::SentCode sent;
  {
    std::lock_guard held(gate_.lock());
    auto entry = host_.accountTables().challenges.find(challengeID);
    // Unknown, spent and other-purpose challenges share one answer, so the caller cannot tell
    // which it was.
    if (entry == host_.accountTables().challenges.end() || entry->second.consumed || entry->second.purpose != "sign_up")
      return rulesRefusal(400, "account.code_wrong");
    const std::string email = entry->second.email;
    AccountRules rules = gate_.rules();
    // Checked before the old challenge is spent, so a resend refused for the limit leaves the
    // earlier code as it was.
    if (rules.codeLimitReached(email, "sign_up")) return rulesRefusal(429, "account.code_rate_limited");
    entry->second.consumed = true;
    auto code = rules.sendCode(email, "sign_up");
    if (!code) return std::unexpected(code.error());
    sent = std::move(*code);
  }
  // Outside the block above on purpose: tellCodeSent takes the same lock to read its hook and
  // would deadlock inside it.
  host_.tellCodeSent({sent.email, sent.purpose, sent.code});
  return sent.challengeID;
}

// Turns a proven code into an account and its first session. The code check, the duplicate checks
// and the insertion share one hold of the lock, so two sign-ups cannot both claim an address or an
// id.
ServiceResult<ServiceSession> RulesAccounts::signUpComplete(const SignUpRequest& request) {
  gate_.answerDelay();
  if (auto logged = gate_.take("POST", "/v1/sign-up/complete", Wire::signUpComplete(request)); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  AccountRules rules = gate_.rules();
  // The address comes from the challenge, not from the request, so an account can be made only for
  // the address its code was sent to.
  auto email = rules.checkCode(request.challengeID, request.code, "sign_up");
  if (!email) return std::unexpected(email.error());
  // Checked again although signUpStart did so: two sign-ups may both hold codes for one address,
  // and the second to finish gets this 409.
  if (host_.accountTables().accounts.contains(*email)) return rulesRefusal(409, "account.email_taken");
  // The client chooses the id; two accounts under one id would share objects and sessions, and a
  // deleted account's id is still named by its partners' agreements.
  if (rules.accountWithID(request.accountID) || host_.accountTables().deletedAccounts.contains(request.accountID))
    return rulesRefusal(400, "request.invalid");

  RulesAccount account;
  account.id = request.accountID;
  account.email = *email;
  account.salt = request.passwordSalt;
  account.kdf = request.kdf;
  // This secret and the recovery secret below are kept only as digests; signIn checks against this
  // one.
  account.signInHash = rulesDigest(request.signInSecret);
  account.passwordCopy = request.passwordCopy;
  account.recoveryCopy = request.recoveryCopy;
  account.recoveryHash = rulesDigest(request.recoverySecret);
  account.publicKey = request.publicKey;
  account.privateKeyCopy = request.privateKeyCopy;
  account.recoveryKeyCopy = request.recoveryKeyCopy;
  account.createdAt = gate_.now();
  host_.accountTables().accounts[*email] = std::move(account);
  // Uses the request's id because account was moved from in the line above. The account is stored
  // first, so the session never names one that is missing.
  return rules.makeSession(request.accountID, request.device, false);
}

// Tells a client how to derive its sign-in secret before it has proved anything, so an unknown
// address gets an answer instead of a refusal.
ServiceResult<SignInParameters> RulesAccounts::signInParameters(const std::string& email) {
  gate_.answerDelay();
  if (auto logged = gate_.take("POST", "/v1/sign-in/params", Wire::email(email)); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  // Settings scripted in the knobs win for every address, registered or not.
  if (auto scripted = gate_.ruleKnobs().signInSettings()) return *scripted;
  const std::string lowered = lowercasedEmail(email);
  if (auto entry = host_.accountTables().accounts.find(lowered); entry != host_.accountTables().accounts.end())
    return SignInParameters{entry->second.salt, entry->second.kdf};
  return fakeServiceDecoyParameters(lowered);
}

ServiceResult<SignedIn> RulesAccounts::signIn(const std::string& email, const base::Bytes& signInSecret,
                                              const ServiceDevice& device) {
  if (auto logged = gate_.take("POST", "/v1/sessions", Wire::signIn(email, signInSecret, device)); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  AccountRules rules = gate_.rules();
  const std::string lowered = lowercasedEmail(email);
  // The member pointer picks the digest the secret is held against, here the sign-in one and not
  // the recovery one.
  auto found = rules.accountWithSecret(lowered, signInSecret, &RulesAccount::signInHash, "account.sign_in_refused",
                                       {401, "account.sign_in_refused"});
  if (!found) return std::unexpected(found.error());
  const RulesAccount& account = **found;
  // Comes after the secret check, so only a caller who knows the secret learns that the account is
  // disabled.
  if (host_.accountTables().disabledAccounts.contains(account.id)) return rulesRefusal(403, "account.disabled");
  // A stale password copy gives a locked session: it may not reach the keys until it is re-sealed.
  ServiceSession session = rules.makeSession(account.id, device, account.passwordCopyStale);
  // The stale flag is sent along with the session so that the client knows why it is locked.
  return SignedIn{std::move(session), account.id, account.email, account.passwordCopyStale};
}

// Trades a refresh token for a new pair of tokens. Finding, erasing and replacing the session
// happen under one lock, so of two calls with the same token one succeeds and the other gets 401.
ServiceResult<ServiceSession> RulesAccounts::refresh(const std::string& refreshToken) {
  if (auto logged = gate_.take("POST", "/v1/sessions/refresh", Wire::refresh(refreshToken)); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  const std::string digest = tokenDigest(refreshToken);
  // Sessions are keyed by the access token's digest, so a refresh token has to be searched for
  // through all of them.
  auto entry = std::ranges::find_if(host_.accountTables().sessions,
                                    [&](const auto& session) { return session.second.refreshDigest == digest; });
  if (entry == host_.accountTables().sessions.end()) return rulesRefusal(401, "account.session_expired");
  // A copy, because the entry is erased below while its account, device, lock state and sign-in
  // time are still needed.
  const RulesSession old = entry->second;
  if (host_.accountTables().disabledAccounts.contains(old.accountID)) return rulesRefusal(403, "account.disabled");
  // Read once, so that the chain check, the new session's start and its expiry agree.
  const RulesMoment at = gate_.now();
  // Refreshing never extends the chain: it counts from the sign-in that made the session.
  if (at - old.signedInAt >= std::chrono::seconds(AccountRules::sessionChainSeconds))
    return rulesRefusal(401, "account.session_expired");

  // Ends both old tokens at once, as they share this one row.
  host_.accountTables().sessions.erase(entry);
  std::string accessToken = rulesToken();
  std::string newRefreshToken = rulesToken();
  const RulesMoment expires = at + std::chrono::seconds(AccountRules::accessSeconds);
  // The lock state and sign-in time carry over: refreshing a locked session gives a locked one,
  // and the chain's age keeps counting. If a sign-in at hour 0 is refreshed at hours 5 and 9, the
  // chain is 9 hours old at the second refresh, not 4.
  host_.accountTables().sessions[tokenDigest(accessToken)] =
      RulesSession{old.accountID, old.deviceID, tokenDigest(newRefreshToken), at, expires, old.locked, old.signedInAt};
  return ServiceSession{std::move(accessToken), expires, std::move(newRefreshToken), old.deviceID};
}

ServiceDone RulesAccounts::signOut(const std::string& accessToken) {
  if (auto logged = gate_.take("DELETE", "/v1/sessions/current", std::nullopt); !logged) return logged;
  return gate_.underLockAsAccount(accessToken, true, [&](AccountRules::Found&) -> ServiceDone {
    // The refresh token's digest sits in the same row, so it stops working together with the
    // access token. The account's other sessions stay.
    host_.accountTables().sessions.erase(tokenDigest(accessToken));
    return {};
  });
}

}  // namespace tallowmere
