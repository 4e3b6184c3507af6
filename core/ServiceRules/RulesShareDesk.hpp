#pragma once

#include <cstdint>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ShareService.hpp"
#include "core/ServiceRules/RulesPart.hpp"
#include "core/ServiceRules/ShareDeskHost.hpp"

namespace tallowmere {

// Shares and agreements as tests plant and inspect them.
class RulesShareDesk final : public RulesPart, public ShareService {
 public:
  RulesShareDesk(RulesGate& gate, ShareDeskHost& host) : RulesPart(gate), host_(host) {}

  // The service's calls: shares, every-meeting agreements, the account's terms and its sealed partners file.
  using ShareService::changeSharing;
  using ShareService::withdrawShare;
  ServiceResult<std::vector<SharePartAddress>> createShare(const std::string& accessToken,
                                                           const ShareRequest& request) override;
  ServiceDone commitShare(const std::string& accessToken, const base::UUID& id) override;
  ServiceResult<AccountShares> shares(const std::string& accessToken) override;
  ServiceDone withdrawShare(const std::string& accessToken, const base::UUID& id, bool keepMine,
                            const std::vector<ShareDeletionSeal>& shareSeals) override;
  ServiceResult<ShareMoment> claimShare(const std::string& accessToken, const base::UUID& id,
                                        const base::UUID& recordID, ShareAnswerWord answer,
                                        const std::optional<base::Bytes>& receipt, const base::Bytes& claimToken,
                                        const std::optional<base::Bytes>& agreeProof) override;
  ServiceResult<std::vector<IncomingShare>> incomingShares(const std::string& accessToken) override;
  ServiceResult<ShareOpenedAnswer> share(const base::UUID& id) override;
  ServiceResult<std::vector<SharingAgreement>> sharing(const std::string& accessToken) override;
  ServiceResult<SharingAgreement> askSharing(const std::string& accessToken, const base::UUID& accountID,
                                             const base::UUID& id, const base::Bytes& askProof,
                                             const std::string& askedAt) override;
  ServiceResult<SharingAgreement> changeSharing(const std::string& accessToken, const base::UUID& id,
                                                const SharingChange& change,
                                                const std::optional<MomentSeal>& agreementSeal) override;
  ServiceResult<AccountTerms> accountTerms(const std::string& accessToken) override;
  ServiceResult<PartnersRow> partners(const std::string& accessToken) override;
  ServiceResult<std::int64_t> writePartners(const std::string& accessToken, const SealedBytes& sealed,
                                            std::int64_t baseRevision) override;

  // Shares, for tests: a claim that lands on the claimer's next read of its shares; a claimed
  // standing share planted as it stands; the opens of links logged; the bytes of stored parts.
  void landClaimAfterNextRead(const base::UUID& shareID, const base::UUID& accountID, const base::UUID& recordID);
  void scriptClaimedStandingShare(const base::UUID& from, const base::UUID& to, const base::UUID& shareID,
                                  const base::UUID& claimedRecordID);
  std::int64_t shareOpens() const;
  std::vector<base::Bytes> sharePartBytes() const;
  // Agreements, for tests: plants one between the two accounts in any state, over the pair's
  // agreement (which keeps its id, its accounts' order and its stop seal) or as a new one with a
  // fresh id; answers its id. No request is logged and no knob acts.
  base::UUID scriptAgreement(const ScriptedAgreement& planted);

 private:
  ShareDeskHost& host_;
};

}  // namespace tallowmere
