/*
 * Turns typed share operations into requests and the answers back into typed results, with Wire
 * functions writing and reading the bodies. Creating a share takes two calls in order: createShare
 * gives the addresses of its parts, and commitShare then names the share by its id. Nothing is
 * remembered between calls, so the caller carries ids, tokens and revisions from one to the next.
 */
#pragma once

#include "core/Service/HttpsRequests.hpp"
#include "core/Service/ShareService.hpp"

namespace tallowmere {

// The HTTPS calls of shares, every-meeting agreements, the account's terms and the partners file, one request each
// through the client's shared request step.
class HttpsShareCalls final : public ShareService {
 public:
  // Keeps a reference, so the request object has to outlive this one. The client sees to that by
  // holding both as members, with the request object declared first.
  explicit HttpsShareCalls(HttpsRequests& https) : https_(https) {}

  using ShareService::changeSharing;
  using ShareService::withdrawShare;

  // Gives addresses only; sending the parts to them is left to the caller.
  ServiceResult<std::vector<SharePartAddress>> createShare(const std::string& accessToken,
                                                           const ShareRequest& request) override;
  ServiceDone commitShare(const std::string& accessToken, const base::UUID& id) override;
  ServiceResult<AccountShares> shares(const std::string& accessToken) override;
  // Declaring this override hides the base's other overloads of the name, and changeSharing does
  // the same, which is why the using declarations above bring them back.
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
  // The change decides both the end of the path and what the body says.
  ServiceResult<SharingAgreement> changeSharing(const std::string& accessToken, const base::UUID& id,
                                                const SharingChange& change,
                                                const std::optional<MomentSeal>& agreementSeal) override;
  ServiceResult<AccountTerms> accountTerms(const std::string& accessToken) override;
  ServiceResult<PartnersRow> partners(const std::string& accessToken) override;
  ServiceResult<std::int64_t> writePartners(const std::string& accessToken, const SealedBytes& sealed,
                                            std::int64_t baseRevision) override;

 private:
  // Shared with the client's other parts and not owned here.
  HttpsRequests& https_;
};

}  // namespace tallowmere
