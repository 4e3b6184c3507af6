// The double's deletion of the signed-in account.

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "core/Service/AccountWire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

namespace {

// Checks and carries out the deletion of an account. `deleteAccount` refuses malformed seals
// first, then works through `underLockAsAccount`: it checks the current sign-in secret, gathers
// the seals into one `PairSeals` and hands over to `removeAccount`. That method depends on its
// order: shared records and waiting shares are found while the share table still names the
// account, and only then are shares erased or cleared of it. The account's own rows go last.
constexpr std::size_t fakeServiceMostAccountSeals = 500;
constexpr std::size_t fakeServiceAccountSealBytes = 32;

// UTC to the millisecond: "2026-03-01T09:30:00.250Z", nothing else.
bool fakeServiceIsSealMoment(const std::string& text) {
  // Each 'd' takes one digit and any other character stands for itself, so "2026-03-01T09:30:00Z"
  // fails on its length alone. The shape is checked, not the calendar.
  constexpr std::string_view pattern = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // `std::isdigit` is undefined for negative values, which a plain `char` can hold for bytes
    // beyond ASCII; hence the cast.
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

bool fakeServiceSealsRead(const std::vector<AccountDeletionSeal>& seals, const std::optional<std::string>& sealedAt) {
  if (seals.size() > fakeServiceMostAccountSeals) return false;
  if (std::ranges::any_of(seals, [](const auto& seal) { return seal.seal.size() != fakeServiceAccountSealBytes; }))
    return false;
  // Without seals the moment is not looked at. With one seal or more, a missing or misshapen
  // moment fails the whole request.
  return seals.empty() || (sealedAt && fakeServiceIsSealMoment(*sealedAt));
}

}  // namespace

ServiceDone RulesAccounts::deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret,
                                         const std::vector<AccountDeletionSeal>& accountSeals,
                                         const std::optional<std::string>& sealedAt) {
  gate_.answerDelay();
  if (auto logged =
          gate_.take("POST", "/v1/account/delete", Wire::accountDelete(currentSignInSecret, accountSeals, sealedAt));
      !logged)
    return logged;
  if (!fakeServiceSealsRead(accountSeals, sealedAt)) return rulesRefusal(400, "request.invalid");

  return gate_.underLockAsAccount(accessToken, false, [&](AccountRules::Found& found) -> ServiceDone {
    // Runs before `removeAccount`, so a wrong secret ends the call with the account still in
    // place.
    if (auto proved = gate_.rules().checkOpenAccountSecret(*found.account, currentSignInSecret); !proved) return proved;
    std::optional<PairSeals> seals;
    if (sealedAt && !accountSeals.empty()) {
      PairSeals::Account byPartner;
      byPartner.sealedAt = *sealedAt;
      for (const auto& seal : accountSeals) byPartner.byPartner.try_emplace(seal.accountID, seal.seal);  // first wins
      seals = PairSeals{found.account->id, std::move(byPartner)};
    }
    // A copy, because `removeAccount` erases the row that `found.account` points to.
    const RulesAccount account = *found.account;
    host_.removeAccount(account, seals);
    return {};
  });
}

void ServiceRules::removeAccount(const RulesAccount& account, const std::optional<PairSeals>& seals) {
  const base::UUID id = account.id;
  const RulesMoment at = now_();
  SharedCopies shared(data_, at);

  // Each shared record once: those the account sent that were claimed, and those it claimed.
  std::set<base::UUID> records;
  for (const auto& [shareID, share] : data_.sharesByID) {
    if (share.state != RulesShareState::claimed) continue;
    if (share.senderAccountID == id) records.insert(share.senderRecordID);
    if (share.claimedByAccountID == id && share.claimedRecordID) records.insert(*share.claimedRecordID);
  }
  // A record sent to three partners has three claimed shares but stands in the set once, so it is
  // deleted once.
  for (const auto& record : records) shared.deleteShared(id, record, "account_deletion", seals);

  // Must run before the sender's shares are erased below, since the share rows tell whose parts to
  // remove.
  for (const auto& [shareID, share] : data_.sharesByID)
    if (share.state == RulesShareState::waiting && (share.senderAccountID == id || share.recipientAccountID == id))
      shared.removeParts(shareID);
  data_.sharesByID.eraseIf([&](const auto& entry) { return entry.second.senderAccountID == id; });

  // The pair's row is kept and marked as stopped, with its moment and reason, rather than erased.
  for (const auto& [pair, seen] : data_.agreementsByPair) {
    if (!seen.includes(id)) continue;
    RulesAgreement& agreement = data_.agreementsByPair.at(pair);
    agreement.state = RulesAgreementState::stopped;
    agreement.stoppedAt = at;
    agreement.stoppedBy = "account_deletion";
    agreement.sides.clear();
    agreement.pausedBy.reset();
  }
  tables_.deletedAccounts.insert(id);
  data_.partnersByAccount.erase(id);

  // What is left was sent by others. A waiting share goes; one in another state keeps its row with
  // both account fields cleared. `erase` gives the next entry, so the loop steps on by itself only
  // where a row stays.
  for (auto entry = data_.sharesByID.begin(); entry != data_.sharesByID.end();) {
    if (entry->second.claimedByAccountID != id && entry->second.recipientAccountID != id) {
      ++entry;
      continue;
    }
    RulesShare& share = data_.sharesByID.at(entry->first);
    share.claimedByAccountID.reset();
    share.recipientAccountID.reset();
    entry = share.state == RulesShareState::waiting ? data_.sharesByID.erase(entry) : std::next(entry);
  }

  tables_.accounts.erase(account.email);
  data_.objects.erase(id);
  feed_.forget(id);
  data_.lastRevision.erase(id);
  tables_.sessions.eraseIf([&](const auto& entry) { return entry.second.accountID == id; });
  tables_.devices.eraseIf([&](const auto& entry) { return entry.second.accountID == id; });
  tables_.approvals.eraseIf([&](const auto& entry) { return entry.second.accountID == id; });
}

}  // namespace tallowmere
