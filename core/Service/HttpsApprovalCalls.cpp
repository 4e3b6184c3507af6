// The device-approval calls of the HTTPS client: the new computer's request with its request
// token, and the signed-in computers' answers with their access tokens.

#include <algorithm>

#include "core/Service/AccountWire.hpp"
#include "core/Service/ApprovalsWire.hpp"
#include "core/Service/HttpsApprovalCalls.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere {

namespace {

// The suffix brings its own slash: "/offer" gives "v1/approvals/<id>/offer", and no suffix gives
// the path of the request itself.
std::string httpsApprovalPath(const base::UUID& id, std::string_view suffix = {}) {
  return "v1/approvals/" + Wire::idText(id) + std::string(suffix);
}

// The service holds a long poll at most 25 s, well inside the transport's 60 s idle limit.
constexpr std::int64_t httpsApprovalLongestWait = 25;

}  // namespace

// Runs before any token exists. The challenge id it returns goes into `requestApproval` together
// with the code.
ServiceResult<base::UUID> HttpsApprovalCalls::approvalStart(const std::string& email) {
  return https_.call<base::UUID>("POST", "v1/approvals/start", Wire::email(email), std::nullopt, Wire::challengeAnswer);
}

// Still without a token: the challenge id and the code in the body take its place. The ticket's
// request id is what the later calls put in their path.
ServiceResult<ApprovalTicket> HttpsApprovalCalls::requestApproval(const base::UUID& challengeID,
                                                                  const std::string& code, const ServiceDevice& device,
                                                                  const base::Bytes& srpA,
                                                                  const base::Bytes& publicKey) {
  return https_.call<ApprovalTicket>("POST", "v1/approvals",
                                     Wire::approvalRequest(challengeID, code, device, srpA, publicKey), std::nullopt,
                                     Wire::approvalTicketAnswer);
}

// The one call here that hands a stop token on, since it is the one that may be held open for
// long.
ServiceResult<std::vector<PendingApproval>> HttpsApprovalCalls::pendingApprovals(const std::string& accessToken,
                                                                                 std::int64_t wait,
                                                                                 std::stop_token stop) {
  // A wait of 40 becomes 25, and -3 becomes 0. The clamped value is what goes into the query, so a
  // larger wish is shortened without an error.
  const std::int64_t held = std::clamp<std::int64_t>(wait, 0, httpsApprovalLongestWait);
  return https_.call<std::vector<PendingApproval>>("GET", "v1/approvals/pending?wait=" + std::to_string(held),
                                                   std::nullopt, accessToken, Wire::pendingAnswer, stop);
}

// Used with whichever token the caller holds; it is passed on unchanged.
ServiceResult<ApprovalStatus> HttpsApprovalCalls::approval(const base::UUID& id, const std::string& token) {
  return https_.call<ApprovalStatus>("GET", httpsApprovalPath(id), std::nullopt, token, Wire::approvalAnswer);
}

// Sent with the access token, as the offer comes from a computer that is signed in.
ServiceDone HttpsApprovalCalls::offerApproval(const std::string& accessToken, const base::UUID& id,
                                              const ApprovalOffer& offer) {
  return https_.sendIgnoringAnswer("POST", httpsApprovalPath(id, "/offer"), Wire::approvalOffer(offer), accessToken);
}

// The requesting computer's step, so it carries the request token. An access token in its place
// would compile just as well, both being strings.
ServiceDone HttpsApprovalCalls::proveApproval(const std::string& requestToken, const base::UUID& id,
                                              const base::Bytes& srpM1) {
  return https_.sendIgnoringAnswer("POST", httpsApprovalPath(id, "/prove"), Wire::approvalProve(srpM1), requestToken);
}

// Posts no body, as the path says it all. The answer is read for the count of wrong codes, so the
// caller need not keep its own.
ServiceResult<std::int64_t> HttpsApprovalCalls::wrongApprovalCode(const std::string& accessToken,
                                                                  const base::UUID& id) {
  return https_.call<std::int64_t>("POST", httpsApprovalPath(id, "/wrong"), std::nullopt, accessToken,
                                   Wire::wrongCodesAnswer);
}

// Sends a fresh `srpA` under the same request id, so the request goes on and no new ticket is
// needed.
ServiceDone HttpsApprovalCalls::retryApproval(const std::string& requestToken, const base::UUID& id,
                                              const base::Bytes& srpA) {
  return https_.sendIgnoringAnswer("POST", httpsApprovalPath(id, "/retry"), Wire::approvalRetry(srpA), requestToken);
}

// The grant goes out as given; whatever it holds must be sealed before this call.
ServiceDone HttpsApprovalCalls::approve(const std::string& accessToken, const base::UUID& id,
                                        const ApprovalGrant& grant) {
  return https_.sendIgnoringAnswer("POST", httpsApprovalPath(id, "/approve"), Wire::approvalApprove(grant),
                                   accessToken);
}

// A DELETE that does carry a body, because the reason has to reach the service. Like `approval`,
// it takes either kind of token.
ServiceDone HttpsApprovalCalls::endApproval(const std::string& token, const base::UUID& id, ApprovalEndReason reason) {
  return https_.sendIgnoringAnswer("DELETE", httpsApprovalPath(id), Wire::approvalEnd(reason), token);
}

}  // namespace tallowmere
