// The device-approval calls of HttpsServiceClient: the new computer's request with its request
// token, and the signed-in computers' answers with their access tokens.

#include <algorithm>

#include "core/Service/AccountWire.hpp"
#include "core/Service/ApprovalsWire.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere {

namespace {

std::string httpsApprovalPath(const base::UUID& id, std::string_view suffix = {}) {
  return "v1/approvals/" + Wire::idText(id) + std::string(suffix);
}

// The service holds a long poll at most 25 s, well inside the transport's 60 s idle limit.
constexpr std::int64_t httpsApprovalLongestWait = 25;

}  // namespace

ServiceResult<base::UUID> HttpsServiceClient::approvalStart(const std::string& email) {
  return call<base::UUID>("POST", "v1/approvals/start", Wire::email(email), std::nullopt, Wire::challengeAnswer);
}

ServiceResult<ApprovalTicket> HttpsServiceClient::requestApproval(const base::UUID& challengeID,
                                                                  const std::string& code,
                                                                  const ServiceDevice& device,
                                                                  const base::Bytes& srpA,
                                                                  const base::Bytes& publicKey) {
  return call<ApprovalTicket>("POST", "v1/approvals", Wire::approvalRequest(challengeID, code, device, srpA, publicKey),
                              std::nullopt, Wire::approvalTicketAnswer);
}

ServiceResult<std::vector<PendingApproval>> HttpsServiceClient::pendingApprovals(const std::string& accessToken,
                                                                                 std::int64_t wait) {
  const std::int64_t held = std::clamp<std::int64_t>(wait, 0, httpsApprovalLongestWait);
  return call<std::vector<PendingApproval>>("GET", "v1/approvals/pending?wait=" + std::to_string(held), std::nullopt,
                                            accessToken, Wire::pendingAnswer);
}

ServiceResult<ApprovalStatus> HttpsServiceClient::approval(const base::UUID& id, const std::string& token) {
  return call<ApprovalStatus>("GET", httpsApprovalPath(id), std::nullopt, token, Wire::approvalAnswer);
}

ServiceDone HttpsServiceClient::offerApproval(const std::string& accessToken, const base::UUID& id,
                                              const ApprovalOffer& offer) {
  return sendIgnoringAnswer("POST", httpsApprovalPath(id, "/offer"), Wire::approvalOffer(offer), accessToken);
}

ServiceDone HttpsServiceClient::proveApproval(const std::string& requestToken, const base::UUID& id,
                                              const base::Bytes& srpM1) {
  return sendIgnoringAnswer("POST", httpsApprovalPath(id, "/prove"), Wire::approvalProve(srpM1), requestToken);
}

ServiceResult<std::int64_t> HttpsServiceClient::wrongApprovalCode(const std::string& accessToken,
                                                                  const base::UUID& id) {
  return call<std::int64_t>("POST", httpsApprovalPath(id, "/wrong"), std::nullopt, accessToken,
                            Wire::wrongCodesAnswer);
}

ServiceDone HttpsServiceClient::retryApproval(const std::string& requestToken, const base::UUID& id,
                                              const base::Bytes& srpA) {
  return sendIgnoringAnswer("POST", httpsApprovalPath(id, "/retry"), Wire::approvalRetry(srpA), requestToken);
}

ServiceDone HttpsServiceClient::approve(const std::string& accessToken, const base::UUID& id,
                                        const ApprovalGrant& grant) {
  return sendIgnoringAnswer("POST", httpsApprovalPath(id, "/approve"), Wire::approvalApprove(grant), accessToken);
}

ServiceDone HttpsServiceClient::endApproval(const std::string& token, const base::UUID& id, ApprovalEndReason reason) {
  return sendIgnoringAnswer("DELETE", httpsApprovalPath(id), Wire::approvalEnd(reason), token);
}

}  // namespace tallowmere
