// The every-meeting agreement, account-terms and partners-file calls of HttpsServiceClient.

#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/SharingWire.hpp"

namespace tallowmere {

ServiceResult<std::vector<SharingAgreement>> HttpsServiceClient::sharing(const std::string& accessToken) {
  return call<std::vector<SharingAgreement>>("GET", "v1/sharing", std::nullopt, accessToken,
                                             Wire::agreementsAnswer);
}

ServiceResult<SharingAgreement> HttpsServiceClient::askSharing(const std::string& accessToken,
                                                               const base::UUID& accountID, const base::UUID& id,
                                                               const base::Bytes& askProof,
                                                               const std::string& askedAt) {
  return call<SharingAgreement>("POST", "v1/sharing/asks", Wire::sharingAsk(accountID, id, askProof, askedAt),
                                accessToken, Wire::agreementAnswer);
}

ServiceResult<SharingAgreement> HttpsServiceClient::changeSharing(const std::string& accessToken,
                                                                  const base::UUID& id, const SharingChange& change,
                                                                  const std::optional<MomentSeal>& agreementSeal) {
  return call<SharingAgreement>("POST", "v1/sharing/" + Wire::idText(id) + "/" + std::string(change.path()),
                                Wire::sharingChange(change, agreementSeal), accessToken, Wire::agreementAnswer);
}

ServiceResult<AccountTerms> HttpsServiceClient::accountTerms(const std::string& accessToken) {
  return call<AccountTerms>("GET", "v1/account/terms", std::nullopt, accessToken, Wire::accountTermsAnswer);
}

ServiceResult<PartnersRow> HttpsServiceClient::partners(const std::string& accessToken) {
  return call<PartnersRow>("GET", "v1/partners", std::nullopt, accessToken, Wire::partnersAnswer);
}

ServiceResult<std::int64_t> HttpsServiceClient::writePartners(const std::string& accessToken,
                                                              const SealedBytes& sealed, std::int64_t baseRevision) {
  return call<std::int64_t>("PUT", "v1/partners", Wire::partnersWrite(sealed, baseRevision), accessToken,
                            Wire::revisionAnswer);
}

}  // namespace tallowmere
