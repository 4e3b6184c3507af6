// The loopback front's routes of device approval, the device list and the web hand-over: paths
// that carry an approval or device id, and the long poll's "wait".

#include <charconv>
#include <chrono>
#include <string_view>
#include <vector>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "core/ServiceRules/RulesWire.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

namespace A = RulesRouteAnswers;

// "wait" as the client writes it; a missing or unreadable one holds nothing.
std::int64_t approvalRoutesWait(const RulesHttpRequest& request) {
  // The whole text has to be a number: "25" gives 25, while "25s", "+25", an empty text and a
  // number too large for 64 bits all give 0. A minus sign is read, so "-5" gives -5.
  auto entry = request.query.find("wait");
  if (entry == request.query.end()) return 0;
  std::int64_t wait = 0;
  const auto& text = entry->second;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wait);
  if (error != std::errc{} || end != text.data() + text.size()) return 0;
  return wait;
}

// Serves the routes below one approval's id; `suffix` is what follows the slash after the id. GET
// and DELETE match only without a suffix, and every other route here is a POST, so the method is
// settled before the suffixes are compared. A POST without a suffix, or with one not listed,
// reaches the last line and is not found. Where a route has a body, `A::with` is given its parser
// and the call that receives the parsed value.
RulesHttpAnswer approvalRoutesOne(ServiceRules& service, const RulesHttpRequest& request, const base::UUID& id,
                                  std::string_view suffix) {
  const std::string token = request.token();
  const std::string& method = request.method;
  // `approval` takes the id before the token, while the other calls here take the token first.
  if (suffix.empty() && method == "GET")
    return A::answer(service.approvals().approval(id, token), RulesWire::approvalAnswer);
  // This DELETE has a body: the reason for ending the approval is read from it.
  if (suffix.empty() && method == "DELETE")
    return A::with(request, RulesWire::approvalEndOf, [&](ApprovalEndReason reason) {
      return A::done(service.approvals().endApproval(token, id, reason));
    });
  if (method != "POST") return A::notFound();
  if (suffix == "offer")
    return A::with(request, RulesWire::approvalOfferOf, [&](const ApprovalOffer& offer) {
      return A::done(service.approvals().offerApproval(token, id, offer));
    });
  if (suffix == "prove")
    return A::with(request, RulesWire::approvalProveOf,
                   [&](const base::Bytes& m1) { return A::done(service.approvals().proveApproval(token, id, m1)); });
  // Takes nothing from the body, so there is no parser, but unlike its neighbours it answers with
  // a value and not just with done.
  if (suffix == "wrong")
    return A::answer(service.approvals().wrongApprovalCode(token, id), RulesWire::wrongCodesAnswer);
  if (suffix == "retry")
    return A::with(request, RulesWire::approvalRetryOf, [&](const base::Bytes& srpA) {
      return A::done(service.approvals().retryApproval(token, id, srpA));
    });
  if (suffix == "approve")
    return A::with(request, RulesWire::approvalApproveOf,
                   [&](const ApprovalGrant& grant) { return A::done(service.approvals().approve(token, id, grant)); });
  return A::notFound();
}

}  // namespace

// An empty result means that the request is none of these routes, which lets the caller look
// elsewhere; a not-found answer is final. The fixed paths are compared before the prefix, because
// "/v1/approvals/start" and "/v1/approvals/pending" also begin with "/v1/approvals/". With another
// method those two reach the prefix, where "start" or "pending" is then read as an id.
std::optional<RulesHttpAnswer> serveRulesApprovalRequest(ServiceRules& service, const RulesHttpRequest& request) {
  const std::string_view path = request.path;
  const std::string token = request.token();
  // This route and the next pass no token on: an approval is started by e-mail address and
  // requested with the challenge's id and code.
  if (path == "/v1/approvals/start" && request.method == "POST")
    return A::with(request, RulesWire::emailOf, [&](const std::string& email) {
      return A::answer(service.approvals().approvalStart(email), RulesWire::challengeAnswer);
    });
  if (path == "/v1/approvals" && request.method == "POST")
    return A::with(request, RulesWire::approvalRequestOf, [&](const ApprovalRequestBody& in) {
      return A::answer(service.approvals().requestApproval(in.challengeID, in.code, in.device, in.srpA, in.publicKey),
                       RulesWire::approvalTicketAnswer);
    });
  if (path == "/v1/approvals/pending" && request.method == "GET")
    return A::answer(service.approvals().pendingApprovals(token, approvalRoutesWait(request)),
                     RulesWire::pendingAnswer);
  if (path == "/v1/devices" && request.method == "GET")
    return A::answer(service.approvals().devices(token), RulesWire::devicesAnswer);
  if (path == "/v1/handovers" && request.method == "POST")
    return A::with(request, RulesWire::handoverMakeOf, [&](const HandoverRequest& in) {
      // The double keeps no expiry; the answer names the service's ten minutes.
      const auto expiresAt = service.currentTime() + std::chrono::minutes(10);
      return A::answer(service.approvals().makeHandover(token, in.sealedAccountKey, in.nonce, in.recordID),
                       [&](const std::string& code) { return RulesWire::handoverAnswer(code, expiresAt); });
    });

  constexpr std::string_view approvals = "/v1/approvals/";
  // The prefix ends in a slash, so "/v1/approvals" itself does not match and, with a method other
  // than POST, falls through to the empty result.
  if (path.starts_with(approvals)) {
    std::string_view rest = path.substr(approvals.size());
    const auto slash = rest.find('/');
    // For "<id>/offer" the slash is at 36, so the id is the first 36 characters and the suffix
    // "offer". Without a slash `find` gives `npos`, `substr` takes the whole rest as the id and
    // the suffix is empty. A single trailing slash gives an empty suffix too, and a further slash
    // stays in the suffix, which then matches no route.
    auto id = Wire::id(rest.substr(0, slash));
    if (!id) return A::json(404, {{"code", "approval.unknown"}});
    return approvalRoutesOne(service, request, *id, slash == std::string_view::npos ? "" : rest.substr(slash + 1));
  }
  constexpr std::string_view devices = "/v1/devices/", sessions = "/sessions";
  if (path.starts_with(devices) && path.ends_with(sessions) && request.method == "DELETE") {
    // What remains between prefix and ending is the id: a path of 57 characters less 12 and 9
    // leaves the 36 of a written UUID.
    auto id = Wire::id(path.substr(devices.size(), path.size() - devices.size() - sessions.size()));
    if (!id) return A::notFound();
    return A::done(service.approvals().signOutDevice(token, *id));
  }
  return std::nullopt;
}

}  // namespace tallowmere
