#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServicePart.hpp"
#include "core/Service/ServiceResult.hpp"
#include "core/Service/ServiceShares.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Service/SyncObjects.hpp"

namespace tallowmere {

// Sharing: shares (a sender's creation, commit, list and withdrawal; a recipient's claim and
// incoming list; a link's opening), every-meeting agreements, the account's terms and the
// sealed partners file.
// Every call keeps `ServicePart`'s rules.
class ShareService : public ServicePart {
 public:
  // Shares: the parts' addresses to put to, one per request part, in the service's order.
  [[nodiscard]] virtual ServiceResult<std::vector<SharePartAddress>> createShare(const std::string& accessToken,
                                                                                 const ShareRequest& request);
  [[nodiscard]] virtual ServiceDone commitShare(const std::string& accessToken, const base::UUID& id);
  [[nodiscard]] virtual ServiceResult<AccountShares> shares(const std::string& accessToken);
  [[nodiscard]] virtual ServiceDone withdrawShare(const std::string& accessToken, const base::UUID& id, bool keepMine,
                                                  const std::vector<ShareDeletionSeal>& shareSeals);
  // The moment of the claim.
  [[nodiscard]] virtual ServiceResult<ShareMoment> claimShare(const std::string& accessToken, const base::UUID& id,
                                                              const base::UUID& recordID, ShareAnswerWord answer,
                                                              const std::optional<base::Bytes>& receipt,
                                                              const base::Bytes& claimToken,
                                                              const std::optional<base::Bytes>& agreeProof);
  [[nodiscard]] virtual ServiceResult<std::vector<IncomingShare>> incomingShares(const std::string& accessToken);
  // A share by its id alone, without a sign-in.
  [[nodiscard]] virtual ServiceResult<ShareOpenedAnswer> share(const base::UUID& id);

  // Every-meeting agreements, the account's terms and the sealed partners file.
  [[nodiscard]] virtual ServiceResult<std::vector<SharingAgreement>> sharing(const std::string& accessToken);
  // `askedAt` goes exactly as given: the text the ask proof covers.
  [[nodiscard]] virtual ServiceResult<SharingAgreement> askSharing(const std::string& accessToken,
                                                                   const base::UUID& accountID, const base::UUID& id,
                                                                   const base::Bytes& askProof,
                                                                   const std::string& askedAt);
  // The seal goes only with a stop that deletes what was shared.
  [[nodiscard]] virtual ServiceResult<SharingAgreement> changeSharing(const std::string& accessToken,
                                                                      const base::UUID& id, const SharingChange& change,
                                                                      const std::optional<MomentSeal>& agreementSeal);
  [[nodiscard]] virtual ServiceResult<AccountTerms> accountTerms(const std::string& accessToken);
  [[nodiscard]] virtual ServiceResult<PartnersRow> partners(const std::string& accessToken);
  // The revision the service holds afterwards; refused unless `baseRevision` is its current one.
  [[nodiscard]] virtual ServiceResult<std::int64_t> writePartners(const std::string& accessToken,
                                                                  const SealedBytes& sealed, std::int64_t baseRevision);

  // Short forms.
  [[nodiscard]] ServiceDone withdrawShare(const std::string& accessToken, const base::UUID& id, bool keepMine) {
    return withdrawShare(accessToken, id, keepMine, {});
  }
  [[nodiscard]] ServiceResult<SharingAgreement> changeSharing(const std::string& accessToken, const base::UUID& id,
                                                              const SharingChange& change) {
    return changeSharing(accessToken, id, change, std::nullopt);
  }
};

}  // namespace tallowmere
