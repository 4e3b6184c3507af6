/*
 * Gives each virtual call of the share service a default body that ignores its arguments and
 * answers serviceUnreachable(). A derived class can therefore override just the calls it supports,
 * and the others still link and report a failure at run time. Nothing here keeps state or depends
 * on an order of calls.
 */
#include "core/Service/ShareService.hpp"

namespace tallowmere {

// The same serviceUnreachable() expression serves ServiceDone and each ServiceResult, so no
// default has to make up an empty list or record that a caller could take for a real answer.
ServiceResult<std::vector<SharePartAddress>> ShareService::createShare(const std::string&, const ShareRequest&) {
  return serviceUnreachable();
}
ServiceDone ShareService::commitShare(const std::string&, const base::UUID&) { return serviceUnreachable(); }
ServiceResult<AccountShares> ShareService::shares(const std::string&) { return serviceUnreachable(); }
// The header's three-argument form lands here with an empty seal list, so one override serves
// both. A class declaring its own withdrawShare hides that short form from calls made through the
// derived type, unless a using-declaration brings it back.
ServiceDone ShareService::withdrawShare(const std::string&, const base::UUID&, bool,
                                        const std::vector<ShareDeletionSeal>&) {
  return serviceUnreachable();
}
ServiceResult<ShareMoment> ShareService::claimShare(const std::string&, const base::UUID&, const base::UUID&,
                                                    ShareAnswerWord, const std::optional<base::Bytes>&,
                                                    const base::Bytes&, const std::optional<base::Bytes>&) {
  return serviceUnreachable();
}
ServiceResult<std::vector<IncomingShare>> ShareService::incomingShares(const std::string&) {
  return serviceUnreachable();
}
ServiceResult<ShareOpenedAnswer> ShareService::share(const base::UUID&) { return serviceUnreachable(); }
ServiceResult<std::vector<SharingAgreement>> ShareService::sharing(const std::string&) { return serviceUnreachable(); }
ServiceResult<SharingAgreement> ShareService::askSharing(const std::string&, const base::UUID&, const base::UUID&,
                                                         const base::Bytes&, const std::string&) {
  return serviceUnreachable();
}
// Reached with std::nullopt as the seal from the three-argument form; the same hiding applies as
// for withdrawShare.
ServiceResult<SharingAgreement> ShareService::changeSharing(const std::string&, const base::UUID&, const SharingChange&,
                                                            const std::optional<MomentSeal>&) {
  return serviceUnreachable();
}
ServiceResult<AccountTerms> ShareService::accountTerms(const std::string&) { return serviceUnreachable(); }
ServiceResult<PartnersRow> ShareService::partners(const std::string&) { return serviceUnreachable(); }
ServiceResult<std::int64_t> ShareService::writePartners(const std::string&, const SealedBytes&, std::int64_t) {
  return serviceUnreachable();
}

}  // namespace tallowmere
