/*
 * Reads and changes accounts by e-mail address, for callers that hold no session. The state lives
 * in the host's tables, shared with the rest of the rules, so these methods hold the gate's lock
 * from lookup to return and hand out values, not pointers into the tables. An address without an
 * account yields an empty answer or leaves the tables as they are. `accountSettings` works
 * differently: it starts from an access token, is taken by the gate as a request and leaves the
 * locking to it.
 */
#include "core/ServiceRules/RulesAccounts.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/Service/SharingWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

// Scans all the challenges, since the search is by address and not by id. One counts until it is
// consumed; the clock is not asked. With two unconsumed codes expiring at 10:05 and 10:10 the
// second is returned, and once that is consumed, the first. On equal expiries the one met first
// stays.
std::optional<std::string> RulesAccounts::latestCode(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  const std::string lowered = lowercasedEmail(email);
  const RulesChallenge* latest = nullptr;
  for (const auto& [id, challenge] : host_.accountTables().challenges)
    if (challenge.email == lowered && !challenge.consumed && (!latest || challenge.expiresAt > latest->expiresAt))
      latest = &challenge;
  if (!latest) return std::nullopt;
  // The answer is built before the guard releases the lock, so `latest` is not followed once the
  // table may change.
  return latest->code;
}

bool RulesAccounts::hasAccount(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  return host_.accountAt(email) != nullptr;
}

std::optional<base::UUID> RulesAccounts::accountID(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  return account ? std::optional(account->id) : std::nullopt;
}

std::optional<std::pair<KeyCopy, KeyCopy>> RulesAccounts::copies(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  if (!account) return std::nullopt;
  return std::pair(account->passwordCopy, account->recoveryCopy);
}

std::optional<SealedBytes> RulesAccounts::recoveryKeyCopy(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  // None has two meanings here: no account under the address, or an account that holds no copy,
  // for instance after `dropRecoveryKeyCopy`.
  return account ? account->recoveryKeyCopy : std::nullopt;
}

std::optional<base::Bytes> RulesAccounts::recoveryHash(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  return account ? std::optional(account->recoveryHash) : std::nullopt;
}

void RulesAccounts::dropRecoveryKeyCopy(const std::string& email) {
  std::lock_guard held(gate_.lock());
  // This lookup goes to the table itself, where the key has to match as stored, so the address is
  // lowercased first. `setUsageReportingOf` does the same.
  if (auto entry = host_.accountTables().accounts.find(lowercasedEmail(email));
      entry != host_.accountTables().accounts.end())
    entry->second.recoveryKeyCopy.reset();
}

std::int64_t RulesAccounts::liveSessions(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  if (!account) return 0;
  return std::ranges::count_if(host_.accountTables().sessions,
                               [&](const auto& entry) { return entry.second.accountID == account->id; });
}

// The pieces are joined without lengths or separators, so the result suits a search for known
// bytes but cannot be split again. Of the sealed copies only the ciphertext goes in, and the
// recovery key's copy only when there is one.
base::Bytes RulesAccounts::storedBytes(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  base::Bytes out;
  if (!account) return out;
  auto append = [&](const base::Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
  append(account->salt);
  append(account->signInHash);
  append(account->passwordCopy.ciphertext);
  append(account->recoveryCopy.ciphertext);
  append(account->recoveryHash);
  append(account->publicKey);
  append(account->privateKeyCopy.ciphertext);
  if (account->recoveryKeyCopy) append(account->recoveryKeyCopy->ciphertext);
  return out;
}

// Removes the account's sessions outright instead of changing their expiry, so `liveSessions`
// gives 0 right afterwards.
void RulesAccounts::expireSessions(const std::string& email) {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  if (!account) return;
  const base::UUID id = account->id;
  host_.accountTables().sessions.eraseIf([&](const auto& entry) { return entry.second.accountID == id; });
}

// Only the list of disabled accounts changes. The account's record and its sessions stay, so
// enabling it again has nothing to restore.
void RulesAccounts::setDisabled(const std::string& email, bool disabled) {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  if (!account) return;
  if (disabled)
    host_.accountTables().disabledAccounts.insert(account->id);
  else
    host_.accountTables().disabledAccounts.erase(account->id);
}

std::optional<bool> RulesAccounts::usageReportingOf(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  const RulesAccount* account = host_.accountAt(email);
  return account ? std::optional(account->usageReporting) : std::nullopt;
}

void RulesAccounts::setUsageReportingOf(const std::string& email, bool on) {
  std::lock_guard held(gate_.lock());
  if (auto entry = host_.accountTables().accounts.find(lowercasedEmail(email));
      entry != host_.accountTables().accounts.end())
    entry->second.usageReporting = on;
}

std::vector<RulesAccounts::DeviceRow> RulesAccounts::deviceRows(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  std::vector<DeviceRow> rows;
  const RulesAccount* account = host_.accountAt(email);
  if (!account) return rows;
  for (const auto& [id, device] : host_.accountTables().devices)
    if (device.accountID == account->id) rows.push_back({device.kind, device.localUserID, device.installID});
  return rows;
}

void RulesAccounts::acceptTermsOnTheWeb(const std::string& email, std::int64_t termsVersion, std::int64_t policyVersion,
                                        RulesMoment at) {
  std::lock_guard held(gate_.lock());
  // The address exactly as written: the web site's own account, not a lookup by mapping.
  auto account = host_.accountTables().accounts.find(email);
  if (account == host_.accountTables().accounts.end()) return;
  account->second.madeViaShare = true;
  account->second.webTerms = RulesAccount::WebTerms{termsVersion, policyVersion, at};
}

std::int64_t RulesAccounts::transcriptionSeconds(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  auto account = gate_.accountIDAt(email);
  if (!account) return 0;
  auto used = host_.reportTables().transcriptionSecondsUsed.find(*account);
  // An account gets no entry until seconds are recorded for it, so a missing entry reads as 0,
  // just like a missing account.
  return used == host_.reportTables().transcriptionSecondsUsed.end() ? 0 : used->second;
}

void RulesAccounts::startTranscriptionMonth() {
  std::lock_guard held(gate_.lock());
  // Since a missing entry counts as 0, emptying the table resets every account without visiting
  // any of them.
  host_.reportTables().transcriptionSecondsUsed.clear();
}

ServiceResult<RulesAccounts::AccountSettings> RulesAccounts::accountSettings(const std::string& accessToken) {
  // The request is taken before the token is looked at, so a refusal from the gate is returned
  // whatever the token is.
  if (auto logged = gate_.take("GET", "/v1/account/settings", std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.underLockAsAccount(
      accessToken, true, [&](AccountRules::Found& found) -> ServiceResult<RulesAccounts::AccountSettings> {
        // The usage setting is in the account's record, the report e-mail setting in the reports'
        // tables. Reading both inside this one call under the lock gives a pair that belongs
        // together. An account without an entry has report e-mails off; the test against `end()`
        // must come first, as `emails->second` may not be read there.
        auto emails = host_.reportTables().reportEmailsByAccount.find(found.account->id);
        return AccountSettings{found.account->usageReporting,
                               emails != host_.reportTables().reportEmailsByAccount.end() && emails->second};
      });
}

}  // namespace tallowmere
