/*
 * Gives each virtual call of `ApprovalService` a default body that fails as unreachable, so an
 * implementation overrides just the calls it serves. Tokens, identifiers and offers are ignored,
 * and no approval state is kept.
 */
#include "core/Service/ApprovalService.hpp"

namespace tallowmere {

ServiceResult<base::UUID> ApprovalService::approvalStart(const std::string&) { return serviceUnreachable(); }
ServiceResult<ApprovalTicket> ApprovalService::requestApproval(const base::UUID&, const std::string&,
                                                               const ServiceDevice&, const base::Bytes&,
                                                               const base::Bytes&) {
  return serviceUnreachable();
}
// Returns at once, ignoring both the wait and the stop token, so a caller that asks again in a
// loop gets no pause from this default.
ServiceResult<std::vector<PendingApproval>> ApprovalService::pendingApprovals(const std::string&, std::int64_t,
                                                                              std::stop_token) {
  return serviceUnreachable();
}
ServiceResult<ApprovalStatus> ApprovalService::approval(const base::UUID&, const std::string&) {
  return serviceUnreachable();
}
ServiceDone ApprovalService::offerApproval(const std::string&, const base::UUID&, const ApprovalOffer&) {
  return serviceUnreachable();
}
ServiceDone ApprovalService::proveApproval(const std::string&, const base::UUID&, const base::Bytes&) {
  return serviceUnreachable();
}
// A failure, not a count of zero: check the result before using the number.
ServiceResult<std::int64_t> ApprovalService::wrongApprovalCode(const std::string&, const base::UUID&) {
  return serviceUnreachable();
}
ServiceDone ApprovalService::retryApproval(const std::string&, const base::UUID&, const base::Bytes&) {
  return serviceUnreachable();
}
ServiceDone ApprovalService::approve(const std::string&, const base::UUID&, const ApprovalGrant&) {
  return serviceUnreachable();
}
ServiceDone ApprovalService::endApproval(const std::string&, const base::UUID&, ApprovalEndReason) {
  return serviceUnreachable();
}
// Likewise a failure rather than an empty list, which would read as an account with no devices.
ServiceResult<std::vector<AccountDevice>> ApprovalService::devices(const std::string&) { return serviceUnreachable(); }
ServiceDone ApprovalService::signOutDevice(const std::string&, const base::UUID&) { return serviceUnreachable(); }
ServiceResult<std::string> ApprovalService::makeHandover(const std::string&, const base::Bytes&, const base::Bytes&,
                                                         const std::optional<base::UUID>&) {
  return serviceUnreachable();
}

}  // namespace tallowmere
