/*
 * Lets a caller look into the fake service's memory and change it directly, by email address,
 * without going through its requests. Each method takes the service's lock for its whole body or,
 * in the one that acts as a request, once the call has been logged. Most then go from the address
 * to the account, and from the account's id to the tables kept under it, such as sessions, devices
 * and seconds used. Results are returned by value, so they stay valid after the lock is released,
 * and an unknown address gives an empty result or changes nothing.
 */
#include "core/ServiceRules/DoubleAccounts.hpp"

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

// Scans all challenges for the unconsumed one of this address that expires last. Expiry serves
// only to rank them and is not compared with the present moment; of two with the same expiry, the
// first met is kept.
std::optional<std::string> DoubleAccounts::latestCode(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  const std::string lowered = lowercasedEmail(email);
  const DoubleChallenge* latest = nullptr;
  for (const auto& [id, challenge] : service_.tables_.challenges)
    if (challenge.email == lowered && !challenge.consumed && (!latest || challenge.expiresAt > latest->expiresAt))
      latest = &challenge;
  if (!latest) return std::nullopt;
  return latest->code;
}

bool DoubleAccounts::hasAccount(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  return service_.accountAt(email) != nullptr;
}

std::optional<base::UUID> DoubleAccounts::accountID(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
  return account ? std::optional(account->id) : std::nullopt;
}

std::optional<std::pair<KeyCopy, KeyCopy>> DoubleAccounts::copies(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
  if (!account) return std::nullopt;
  return std::pair(account->passwordCopy, account->recoveryCopy);
}

// None has two meanings here: no such account, or an account that holds no copy, as after
// dropRecoveryKeyCopy.
std::optional<SealedBytes> DoubleAccounts::recoveryKeyCopy(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
  return account ? account->recoveryKeyCopy : std::nullopt;
}

std::optional<base::Bytes> DoubleAccounts::recoveryHash(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
  return account ? std::optional(account->recoveryHash) : std::nullopt;
}

// Clears only the copy and keeps the account. The table is searched by the lowercased address, the
// form its lookup expects.
void DoubleAccounts::dropRecoveryKeyCopy(const std::string& email) {
  std::lock_guard held(service_.lock_);
  if (auto entry = service_.tables_.accounts.find(lowercasedEmail(email)); entry != service_.tables_.accounts.end())
    entry->second.recoveryKeyCopy.reset();
}

// Counts the rows kept for the account's id, whatever their age: a session counts until its row is
// erased.
std::int64_t DoubleAccounts::liveSessions(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
  if (!account) return 0;
  return std::ranges::count_if(service_.tables_.sessions,
                               [&](const auto& entry) { return entry.second.accountID == account->id; });
}

// Joins the account's stored secrets end to end, with no lengths or separators, so the result
// suits a search for some bytes but cannot be split again. Sealed copies give their ciphertext
// alone, and the optional one comes last, so its absence shifts nothing before it.
base::Bytes DoubleAccounts::storedBytes(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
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

// Erases the sessions outright instead of marking them, so liveSessions gives 0 straight
// afterwards.
void DoubleAccounts::expireSessions(const std::string& email) {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
  if (!account) return;
  const base::UUID id = account->id;
  service_.tables_.sessions.eraseIf([&](const auto& entry) { return entry.second.accountID == id; });
}

// The mark is kept under the account's id in a table of its own; neither the account's row nor its
// sessions are touched here.
void DoubleAccounts::setDisabled(const std::string& email, bool disabled) {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
  if (!account) return;
  if (disabled)
    service_.tables_.disabledAccounts.insert(account->id);
  else
    service_.tables_.disabledAccounts.erase(account->id);
}

// An account with reporting off gives an optional that holds false, which is not the same as none:
// test for a value first, then read it.
std::optional<bool> DoubleAccounts::usageReportingOf(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  const DoubleAccount* account = service_.accountAt(email);
  return account ? std::optional(account->usageReporting) : std::nullopt;
}

void DoubleAccounts::setUsageReportingOf(const std::string& email, bool on) {
  std::lock_guard held(service_.lock_);
  if (auto entry = service_.tables_.accounts.find(lowercasedEmail(email)); entry != service_.tables_.accounts.end())
    entry->second.usageReporting = on;
}

std::vector<DoubleAccounts::DeviceRow> DoubleAccounts::deviceRows(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  std::vector<DeviceRow> rows;
  const DoubleAccount* account = service_.accountAt(email);
  if (!account) return rows;
  for (const auto& [id, device] : service_.tables_.devices)
    if (device.accountID == account->id) rows.push_back({device.kind, device.localUserID, device.installID});
  return rows;
}

void DoubleAccounts::acceptTermsOnTheWeb(const std::string& email, std::int64_t termsVersion,
                                         std::int64_t policyVersion, DoubleMoment at) {
  std::lock_guard held(service_.lock_);
  // The address exactly as written: the web site's own account, not a lookup by mapping.
  auto account = service_.tables_.accounts.find(email);
  // Since the lookup keeps the capitals, an address written otherwise than its key ends here and
  // nothing is recorded.
  if (account == service_.tables_.accounts.end()) return;
  account->second.madeViaShare = true;
  account->second.webTerms = DoubleAccount::WebTerms{termsVersion, policyVersion, at};
}

// Seconds are counted by account id, so the address is resolved first. Zero stands for an unknown
// address as well as for an account that has used nothing.
std::int64_t DoubleAccounts::transcriptionSeconds(const std::string& email) const {
  std::lock_guard held(service_.lock_);
  auto account = service_.accountIDAt(email);
  if (!account) return 0;
  auto used = service_.reports_.transcriptionSecondsUsed.find(*account);
  return used == service_.reports_.transcriptionSecondsUsed.end() ? 0 : used->second;
}

void DoubleAccounts::startTranscriptionMonth() {
  std::lock_guard held(service_.lock_);
  // Drops the counts of all accounts at once; a missing entry reads as 0 in transcriptionSeconds.
  service_.reports_.transcriptionSecondsUsed.clear();
}

ServiceResult<DoubleAccounts::AccountSettings> DoubleAccounts::accountSettings(const std::string& accessToken) {
  // The call is logged before the token is looked at, so one with a bad token is logged too, and
  // an error from this step ends the request early.
  if (auto logged = service_.take("GET", "/v1/account/settings", std::nullopt); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(service_.lock_);
  auto found = service_.rules().account(accessToken, true);
  if (!found) return std::unexpected(found.error());
  auto emails = service_.reports_.reportEmailsByAccount.find(found->account->id);
  // An account with no entry for report emails reads as off; the test against the end must come
  // first, as there is no value to read there.
  return AccountSettings{found->account->usageReporting,
                         emails != service_.reports_.reportEmailsByAccount.end() && emails->second};
}

}  // namespace tallowmere
