/*
 * Issues and checks sessions, secrets and sent codes for accounts, all by reading and changing the
 * shared tables_. A session starts in makeSession and is later found again by the digest of its
 * access token, which callerWithDigest turns into an account and a device. Secrets pass through
 * accountWithSecret, which keeps a row of failures for each address, and codes go from sendCode to
 * checkCode, with limits kept for each address and purpose. Addresses are looked up exactly as
 * given, so callers pass them through lowercasedEmail first. No lock is taken here;
 * sendAccountCode, for one, holds the gate's lock around sendCode.
 */
#include "core/ServiceRules/AccountRules.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/Base64.hpp"
#include "base/Digest.hpp"
#include "base/Hex.hpp"
#include "base/Random.hpp"
#include "core/Formatting/UnicodeText.hpp"
#include "core/ServiceRules/RuleKnobs.hpp"

namespace tallowmere {

namespace {

constexpr std::chrono::seconds accountRulesSeconds(std::int64_t count) { return std::chrono::seconds(count); }

// The wait after the count-th failed secret in a row.
std::int64_t accountRulesFailureWait(std::int64_t count) {
  // The first four failures cost nothing; the fifth to ninth wait 2, 4, 8, 16 and 32 seconds
  // (count 7 gives 1 << 3, so 8), and from the tenth on the wait stays at its longest.
  if (count <= 4) return 0;
  if (count <= 9) return std::int64_t{1} << (count - 4);
  return AccountRules::longestFailureWait;
}

// Uniform over 0 ... 999,999: bytes above the last whole multiple of a million are drawn again.
std::string accountRulesRandomCode() {
  constexpr std::uint64_t span = 1'000'000;
  // A plain remainder of all 64-bit values would favour the low codes slightly, as 2^64 is no
  // multiple of a million.
  constexpr std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t value = 0;
  do value = base::randomUInt64();
  while (value >= limit);
  // Six digits and the closing zero take seven bytes. Leading zeros are kept, so 42 becomes
  // 000042.
  char text[8];
  std::snprintf(text, sizeof text, "%06llu", static_cast<unsigned long long>(value % span));
  return text;
}

}  // namespace

// 32 random bytes come out as 43 URL-safe characters.
std::string rulesToken() {
  return base::base64::encode(base::randomBytes(32), base::base64::Alphabet::urlSafe, base::base64::Padding::without);
}

base::Bytes rulesDigest(base::ByteView bytes) {
  auto digest = base::digest::sha256(bytes);
  // Without SHA-256 nothing the double keeps could be compared; no test can run on such a machine.
  if (!digest) std::abort();
  return std::move(*digest);
}

// The tables hold tokens only in this form, 64 hex characters, so a token that comes in must be
// digested before it is looked up or compared.
std::string tokenDigest(std::string_view token) {
  return base::hex::encode(
      rulesDigest(base::ByteView(reinterpret_cast<const std::uint8_t*>(token.data()), token.size())));
}

bool plausibleEmail(std::string_view email) {
  if (email.size() < 3 || email.size() > mostEmailBytes) return false;
  // The cast matters where char is signed: bytes of 0x80 and above would be negative and be
  // refused as control characters, and with them any non-ASCII address.
  for (const char c : email)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  // The last @ divides the address and needs at least one byte on each side: a@b passes, @ab and
  // ab@ do not.
  const auto at = email.rfind('@');
  return at != std::string_view::npos && at > 0 && at + 1 < email.size();
}

std::string lowercasedEmail(const std::string& email) { return utf8(unicode(email).toLower(icu::Locale::getRoot())); }

std::string addressPurposeKey(const std::string& email, const std::string& purpose) { return email + "|" + purpose; }

std::int64_t secondsLeft(RulesMoment now, RulesMoment later) {
  const std::chrono::duration<double> left = later - now;
  // Rounded up, so that a client which waits the number told is not early: 1.2 seconds left is
  // told as 2.
  return static_cast<std::int64_t>(std::ceil(left.count()));
}

// Returned as a bare unexpected, it fits functions with different result types. The seconds are
// the wait to tell the client, where there is one.
std::unexpected<ServiceError> rulesRefusal(int status, std::string code, std::optional<std::int64_t> seconds) {
  return std::unexpected(ServiceError(ServiceRefused{status, std::move(code), seconds}));
}

std::unexpected<ServiceError> rulesUnreachable() { return std::unexpected(ServiceError(ServiceUnreachable{})); }

// An id that is unknown, or already this account's own, comes back unchanged; a new one is derived
// only when another account holds it. The derivation is repeatable, so the same device gets the
// same id at its next sign-in while the tables stand as they were.
base::UUID AccountRules::deviceIDFor(const base::UUID& accountID, const base::UUID& asked) const {
  const auto heldByOther = [&](const base::UUID& id) {
    const auto device = tables_.devices.rows().find(id);
    return device != tables_.devices.rows().end() && device->second.accountID != accountID;
  };
  base::UUID id = asked;
  // Derived from the account and the asked id; the next of the line should another account have
  // taken that one too (only one that signed in with it on purpose could), so it always ends.
  for (std::uint64_t next = 0; heldByOther(id); ++next)
    id = base::UUID::nameBased(accountID, "device " + asked.text() + " " + std::to_string(next));
  return id;
}

ServiceSession AccountRules::makeSession(const base::UUID& accountID, const ServiceDevice& asked, bool locked) {
  ServiceDevice device = asked;
  device.id = deviceIDFor(accountID, asked.id);
  // Leaves an account at most one session for each device: a new sign-in ends the earlier one and
  // its tokens.
  tables_.sessions.eraseIf(
      [&](const auto& entry) { return entry.second.deviceID == device.id && entry.second.accountID == accountID; });
  tables_.devices[device.id] = RulesDevice{accountID, device.kind, device.localUserID, device.installID};

  const auto earlier = tables_.deviceFacts.find(device.id);
  RulesDeviceFacts facts;
  // A client that sends no model keeps the one noted before, and firstSeen likewise survives later
  // sign-ins. Both are read through earlier, before the new facts replace the old.
  facts.model =
      device.model ? device.model : (earlier != tables_.deviceFacts.end() ? earlier->second.model : std::nullopt);
  facts.approvedBy = tables_.approvedBy;
  if (tables_.approvedBy) facts.approvedAt = now();
  facts.firstSeen = earlier != tables_.deviceFacts.end() ? earlier->second.firstSeen : now();
  tables_.deviceFacts[device.id] = facts;
  // The approval counts for one session only; left in place, it would also be credited to the next
  // device to sign in.
  tables_.approvedBy.reset();

  std::string accessToken = rulesToken();
  std::string refreshToken = rulesToken();
  const RulesMoment at = now();
  const RulesMoment expires = at + accountRulesSeconds(accessSeconds);
  // Only digests are stored. The tokens themselves leave in the returned session and cannot be
  // recovered from the tables.
  tables_.sessions[tokenDigest(accessToken)] =
      RulesSession{accountID, device.id, tokenDigest(refreshToken), at, expires, locked, at};
  return ServiceSession{std::move(accessToken), expires, std::move(refreshToken), device.id};
}

// Accounts are keyed by address, so finding one by id walks the whole table. The pointer refers to
// the table's own key and must not outlive that entry.
const std::string* AccountRules::emailOfAccount(const base::UUID& accountID) const {
  for (const auto& [email, account] : tables_.accounts.rows())
    if (account.id == accountID) return &email;
  return nullptr;
}

RulesAccount* AccountRules::accountWithID(const base::UUID& accountID) {
  const std::string* email = emailOfAccount(accountID);
  return email ? &tables_.accounts.at(*email) : nullptr;
}

ServiceResult<AccountRules::Found> AccountRules::account(const std::string& accessToken, bool lockedToo) {
  const std::string digest = tokenDigest(accessToken);
  auto who = callerWithDigest(digest, lockedToo);
  if (!who) return std::unexpected(who.error());
  // Neither lookup can miss: callerWithDigest has just found both the session and its account.
  return Found{accountWithID(who->accountID), &tables_.sessions.at(digest)};
}

// An unknown token, an expired one, a disabled account and a removed account all get the same 401.
// The 403 is for a locked session whose account has a stale password copy, unless the caller
// allows locked sessions with lockedToo.
ServiceResult<AccountRules::Caller> AccountRules::callerWithDigest(const std::string& accessDigest,
                                                                   bool lockedToo) const {
  const auto& sessions = tables_.sessions.rows();
  auto entry = sessions.find(accessDigest);
  if (entry == sessions.end() || entry->second.accessExpiresAt <= now())
    return rulesRefusal(401, "account.session_expired");
  const RulesSession& session = entry->second;
  // A disabled account's client learns of it at its next refresh or sign-in.
  if (tables_.disabledAccounts.contains(session.accountID)) return rulesRefusal(401, "account.session_expired");
  const std::string* email = emailOfAccount(session.accountID);
  if (!email) return rulesRefusal(401, "account.session_expired");
  if (session.locked && tables_.accounts.rows().at(*email).passwordCopyStale && !lockedToo)
    return rulesRefusal(403, "keys.records_locked");
  return Caller{session.accountID, session.deviceID};
}

// Without a token to keep, every session of the account ends.
void AccountRules::endOtherSessions(const base::UUID& accountID, const std::optional<std::string>& keep) {
  const auto kept = keep ? std::optional(tokenDigest(*keep)) : std::nullopt;
  tables_.sessions.eraseIf(
      [&](const auto& entry) { return entry.second.accountID == accountID && (!kept || entry.first != *kept); });
}

bool AccountRules::secretMatches(const base::Bytes& secret, const base::Bytes& digest) const {
  return rulesDigest(secret) == digest;
}

ServiceDone AccountRules::checkCurrentSecret(const std::string& email, const std::optional<base::Bytes>& secret) {
  // A missing secret is refused without being counted as a failure, unlike a wrong one.
  if (!secret) return rulesRefusal(403, "keys.current_password_wrong");
  auto account = accountWithSecret(email, *secret, &RulesAccount::signInHash, "account.sign_in_refused",
                                   {403, "keys.current_password_wrong"});
  if (!account) return std::unexpected(account.error());
  return {};
}

ServiceDone AccountRules::checkOpenAccountSecret(const RulesAccount& account,
                                                 const std::optional<base::Bytes>& secret) {
  // Comes before the secret is checked, so a stale copy neither adds a failure nor clears the row.
  if (account.passwordCopyStale) return rulesRefusal(403, "keys.records_locked");
  return checkCurrentSecret(account.email, secret);
}

// The wait is checked first: while it runs even the right secret is refused, and the try is not
// counted. An unknown address is counted and refused just like a wrong secret, so the answer does
// not tell which it was. Success clears the row of failures. The digest argument picks which
// stored digest of the account is compared.
ServiceResult<RulesAccount*> AccountRules::accountWithSecret(const std::string& email, const base::Bytes& secret,
                                                             base::Bytes RulesAccount::*digest,
                                                             const std::string& waitingCode, const Refusal& refusal) {
  if (auto waiting = checkNotWaiting(email, waitingCode); !waiting) return std::unexpected(waiting.error());
  auto account = tables_.accounts.find(email);
  if (account == tables_.accounts.end() || !secretMatches(secret, account->second.*digest)) {
    noteFailure(email);
    return rulesRefusal(refusal.status, refusal.code);
  }
  tables_.failures.erase(email);
  return &account->second;
}

ServiceDone AccountRules::checkNotWaiting(const std::string& email, const std::string& code) {
  auto entry = tables_.failures.find(email);
  const RulesMoment at = now();
  if (entry != tables_.failures.end() && entry->second.until > at)
    return rulesRefusal(429, code, secondsLeft(at, entry->second.until));
  return {};
}

void AccountRules::noteFailure(const std::string& email) {
  const RulesMoment at = now();
  std::int64_t count = 1;
  if (auto entry = tables_.failures.find(email); entry != tables_.failures.end()) {
    // The window runs from the end of the wait, so waiting does not use it up. With a fifth
    // failure at second 100 the wait ends at 102; another failure within the window after 102 is
    // the sixth and waits 4 seconds, while a later one starts again at 1.
    const RulesMoment from = std::max(entry->second.until, entry->second.last);
    if (at <= from + accountRulesSeconds(failureWindowSeconds)) count = entry->second.count + 1;
  }
  tables_.failures[email] = RulesFailures{count, at, at + accountRulesSeconds(accountRulesFailureWait(count))};
}

bool AccountRules::codeLimitReached(const std::string& email, const std::string& purpose) {
  auto entry = tables_.codesSent.find(addressPurposeKey(email, purpose));
  if (entry == tables_.codesSent.end()) return false;
  const RulesMoment windowStart = now() - accountRulesSeconds(codeSendWindowSeconds);
  const auto recent = std::ranges::count_if(entry->second, [&](RulesMoment sent) { return sent > windowStart; });
  return recent >= codesPerHour;
}

// Blocks are kept by address and purpose together, so one purpose being blocked leaves the
// address's others open.
ServiceDone AccountRules::refuseBlockedCode(const std::string& email, const std::string& purpose) {
  auto entry = tables_.wrongCodes.find(addressPurposeKey(email, purpose));
  const RulesMoment at = now();
  if (entry != tables_.wrongCodes.end() && entry->second.blockedUntil && *entry->second.blockedUntil > at)
    return rulesRefusal(429, "account.code_rate_limited", secondsLeft(at, *entry->second.blockedUntil));
  return {};
}

void AccountRules::noteWrongCode(const std::string& email, const std::string& purpose) {
  const RulesMoment at = now();
  auto [entry, made] = tables_.wrongCodes.try_emplace(addressPurposeKey(email, purpose), RulesWrongCodes{0, at, {}});
  RulesWrongCodes& record = entry->second;
  // The window is fixed from the first wrong code and does not slide. A block does not clear the
  // count, so within the same window the next wrong code after a block sets a new one at once.
  if (at >= record.since + accountRulesSeconds(wrongCodeWindowSeconds)) {
    record.count = 0;
    record.since = at;
  }
  record.count += 1;
  if (record.count >= wrongCodesBeforeBlock) record.blockedUntil = at + accountRulesSeconds(blockSeconds);
}

ServiceResult<AccountRules::SentCode> AccountRules::sendCode(const std::string& email, const std::string& purpose) {
  const RulesMoment at = now();
  // Both refusals come before the send is noted, so a refused request does not use up the limit.
  if (auto blocked = refuseBlockedCode(email, purpose); !blocked) return std::unexpected(blocked.error());
  if (codeLimitReached(email, purpose)) return rulesRefusal(429, "account.code_rate_limited");

  auto& sent = tables_.codesSent[addressPurposeKey(email, purpose)];
  const RulesMoment windowStart = at - accountRulesSeconds(codeSendWindowSeconds);
  // Drops the times codeLimitReached no longer counts, with the same boundary, so the list does
  // not grow without end.
  std::erase_if(sent, [&](RulesMoment when) { return when <= windowStart; });
  sent.push_back(at);

  base::UUID id = base::UUID::random();
  const auto fixed = knobs_.fixedCode();
  std::string code = fixed ? *fixed : accountRulesRandomCode();
  // Earlier challenges for the address are left alone; their codes work until they are used,
  // expire or run out of tries.
  tables_.challenges[id] = RulesChallenge{email, purpose, code, 0, at + accountRulesSeconds(codeSeconds), false};
  return SentCode{id, email, purpose, std::move(code)};
}

ServiceResult<std::string> AccountRules::checkCode(const base::UUID& challengeID, const std::string& code,
                                                   const std::string& purpose) {
  // A challenge made for another purpose is answered like an unknown one, and neither is counted.
  auto entry = tables_.challenges.find(challengeID);
  if (entry == tables_.challenges.end() || entry->second.purpose != purpose)
    return rulesRefusal(400, "account.code_wrong");
  RulesChallenge& challenge = entry->second;
  // A blocked address is refused even for the right code, and nothing is counted.
  if (auto blocked = refuseBlockedCode(challenge.email, purpose); !blocked) return std::unexpected(blocked.error());

  const bool alive = !challenge.consumed && challenge.expiresAt > now() && challenge.attempts < triesPerChallenge;
  if (alive && challenge.code == code && !knobs_.refusesEveryCode()) {
    // Marked before the address is handed back, so a code works once; sending it again counts as a
    // wrong code.
    challenge.consumed = true;
    return challenge.email;
  }
  // A wrong code, or any try on a used or dead challenge, counts as wrong.
  challenge.attempts += 1;
  // Counted on the address as well as the challenge, so asking for a fresh challenge does not give
  // a clean count.
  noteWrongCode(challenge.email, purpose);
  return rulesRefusal(400, "account.code_wrong");
}

}  // namespace tallowmere
