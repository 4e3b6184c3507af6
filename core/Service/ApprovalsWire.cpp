#include "core/Service/ApprovalsWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

namespace {

using marlowgate::JSONObject;

// The offer's three members only mean something together.
std::optional<ApprovalOffer> approvalsWireOffer(Reader& in) {
  auto salt = in.optionalBytes("salt"), srpB = in.optionalBytes("srpB"), key = in.optionalBytes("approverPublicKey");
  if (!salt || !srpB || !key) return std::nullopt;
  return ApprovalOffer{std::move(*salt), std::move(*srpB), std::move(*key)};
}

}  // namespace

JSONObject approvalRequest(const base::UUID& challengeID, const std::string& code, const ServiceDevice& device,
                           const base::Bytes& srpA, const base::Bytes& publicKey) {
  return fieldsObject(ApprovalRequestBody{challengeID, code, device, srpA, publicKey});
}

JSONObject approvalOffer(const ApprovalOffer& offer) { return fieldsObject(offer); }

JSONObject approvalProve(const base::Bytes& srpM1) { return {{"srpM1", base64url(srpM1)}}; }

JSONObject approvalRetry(const base::Bytes& srpA) { return {{"srpA", base64url(srpA)}}; }

JSONObject approvalApprove(const ApprovalGrant& grant) { return fieldsObject(grant); }

JSONObject approvalEnd(ApprovalEndReason reason) { return {{"reason", std::string(base::toText(reason))}}; }

std::optional<ApprovalTicket> approvalTicketAnswer(base::ByteView body) { return recordAnswer<ApprovalTicket>(body); }

std::optional<std::vector<PendingApproval>> pendingAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<PendingApproval>> {
    const auto* items = in.array("requests");
    if (!items) return std::nullopt;
    return readableRecords<PendingApproval>(*items);
  });
}

std::optional<ApprovalStatus> approvalAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ApprovalStatus> {
    ApprovalStatus status;
    const bool read = readAnswerFields(in, status);
    status.offer = approvalsWireOffer(in);
    if (const auto* session = in.optionalObject("session")) status.session = Wire::session(*session);
    if (const auto* account = in.optionalObject("account")) {
      Reader fields(*account);
      auto id = fields.text("id");
      auto email = fields.text("email");
      if (fields.failed()) return std::nullopt;
      status.accountID = Wire::id(id);
      status.email = std::move(email);
    }
    if (in.failed() || !read) return std::nullopt;
    return status;
  });
}

std::optional<std::int64_t> wrongCodesAnswer(base::ByteView body) { return integerAnswer(body, "wrongCodes"); }

}  // namespace tallowmere::Wire
