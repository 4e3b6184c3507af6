// The every-meeting agreement, account-terms and partners-file calls of the HTTPS client.

#include "core/Service/HttpsShareCalls.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/SharingWire.hpp"

namespace tallowmere {

// Reads a whole list with agreementsAnswer; the asking and changing calls each read a single
// agreement with agreementAnswer.
ServiceResult<std::vector<SharingAgreement>> HttpsShareCalls::sharing(const std::string& accessToken) {
  return https_.call<std::vector<SharingAgreement>>("GET", "v1/sharing", std::nullopt, accessToken,
                                                    Wire::agreementsAnswer);
}

// Both ids travel in the body, so the path is fixed. The agreement's id comes from the caller, not
// from the answer, and askedAt is passed on as the text it was given.
ServiceResult<SharingAgreement> HttpsShareCalls::askSharing(const std::string& accessToken, const base::UUID& accountID,
                                                            const base::UUID& id, const base::Bytes& askProof,
                                                            const std::string& askedAt) {
  return https_.call<SharingAgreement>("POST", "v1/sharing/asks", Wire::sharingAsk(accountID, id, askProof, askedAt),
                                       accessToken, Wire::agreementAnswer);
}

ServiceResult<SharingAgreement> HttpsShareCalls::changeSharing(const std::string& accessToken, const base::UUID& id,
                                                               const SharingChange& change,
                                                               const std::optional<MomentSeal>& agreementSeal) {
  // The path and the body come from the same change, so they cannot name different actions. If
  // path() gave "stop", the request would go to "v1/sharing/", the id's text, then "/stop".
  return https_.call<SharingAgreement>("POST", "v1/sharing/" + Wire::idText(id) + "/" + std::string(change.path()),
                                       Wire::sharingChange(change, agreementSeal), accessToken, Wire::agreementAnswer);
}

// The path lies under "v1/account", although the call belongs to the share calls.
ServiceResult<AccountTerms> HttpsShareCalls::accountTerms(const std::string& accessToken) {
  return https_.call<AccountTerms>("GET", "v1/account/terms", std::nullopt, accessToken, Wire::accountTermsAnswer);
}

ServiceResult<PartnersRow> HttpsShareCalls::partners(const std::string& accessToken) {
  return https_.call<PartnersRow>("GET", "v1/partners", std::nullopt, accessToken, Wire::partnersAnswer);
}

// The sealed file and the revision it is based on go in one body. The result is the revision in
// the answer, read by the same revisionAnswer that is declared with the object store's bodies,
// which is why that header is included here.
ServiceResult<std::int64_t> HttpsShareCalls::writePartners(const std::string& accessToken, const SealedBytes& sealed,
                                                           std::int64_t baseRevision) {
  return https_.call<std::int64_t>("PUT", "v1/partners", Wire::partnersWrite(sealed, baseRevision), accessToken,
                                   Wire::revisionAnswer);
}

}  // namespace tallowmere
