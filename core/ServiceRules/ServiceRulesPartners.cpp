// The double's account terms and the account's sealed partners file.

#include <mutex>

#include "core/Service/SharingWire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

// Answers an account's terms and keeps one sealed partners file per account, guarded by a revision
// number. Each call goes to the gate first and ends there if the gate returns an error. The sealed
// bytes are stored and handed back without being opened here. A write names the revision it was
// made from, so a device reads before it writes.
ServiceResult<AccountTerms> RulesShareDesk::accountTerms(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/account/terms", std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.underLockAsAccount(accessToken, false, [&](AccountRules::Found& found) -> ServiceResult<AccountTerms> {
    const RulesAccount& account = *found.account;
    // The first flag holds while an account made via share has no web terms; the second stays true
    // once they are recorded.
    AccountTerms terms{account.madeViaShare && !account.webTerms, account.madeViaShare, std::nullopt, std::nullopt,
                       std::nullopt};
    if (account.webTerms) {
      terms.termsVersion = account.webTerms->termsVersion;
      terms.policyVersion = account.webTerms->policyVersion;
      terms.acceptedAt = account.webTerms->at;
    }
    return terms;
  });
}

ServiceResult<PartnersRow> RulesShareDesk::partners(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/partners", std::nullopt); !logged) return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  auto who = gate_.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  // A file set in the knobs wins over the stored one and is chosen by device, not by account.
  if (auto served = gate_.ruleKnobs().partnersServedTo(who->deviceID))
    return PartnersRow{served->file, served->revision};
  auto stored = host_.dataTables().partnersByAccount.find(who->accountID);
  // An account that has written nothing gets a default row, not an error.
  if (stored == host_.dataTables().partnersByAccount.end()) return PartnersRow{};
  return PartnersRow{stored->second.file, stored->second.revision};
}

ServiceResult<std::int64_t> RulesShareDesk::writePartners(const std::string& accessToken, const SealedBytes& sealed,
                                                          std::int64_t baseRevision) {
  if (auto logged = gate_.take("PUT", "/v1/partners", Wire::partnersWrite(sealed, baseRevision)); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<std::int64_t> {
    auto stored = host_.dataTables().partnersByAccount.find(who.accountID);
    // A missing row counts as revision 0, so a first write must carry base 0 and becomes revision
    // 1. With 3 stored, a write from 3 stores 4 and a second write from 3 is refused.
    const std::int64_t current = stored == host_.dataTables().partnersByAccount.end() ? 0 : stored->second.revision;
    // Two devices writing from the same revision: one wins, the other reads again.
    if (baseRevision != current) return rulesRefusal(409, "partners.conflict");
    host_.dataTables().partnersByAccount[who.accountID] = RulesPartners{sealed, current + 1};
    return current + 1;
  });
}

}  // namespace tallowmere
