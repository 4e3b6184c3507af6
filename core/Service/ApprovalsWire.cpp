#include "core/Service/ApprovalsWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONObject;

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

std::optional<ApprovalStatus> approvalAnswer(base::ByteView body) { return recordAnswer<ApprovalStatus>(body); }

std::optional<std::int64_t> wrongCodesAnswer(base::ByteView body) { return integerAnswer(body, "wrongCodes"); }

}  // namespace tallowmere::Wire
