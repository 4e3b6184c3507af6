/*
 * Turns approval values into JSON request bodies and service answers back into typed values. The
 * writers go through `fieldsObject`, the readers through `recordAnswer`, so the field rules stay
 * out of this code.
 */
#include "core/Service/ApprovalsWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONObject;

// The braces fill the body by position. `srpA` and `publicKey` have the same type, so swapping
// them would still compile.
JSONObject approvalRequest(const base::UUID& challengeID, const std::string& code, const ServiceDevice& device,
                           const base::Bytes& srpA, const base::Bytes& publicKey) {
  return fieldsObject(ApprovalRequestBody{challengeID, code, device, srpA, publicKey});
}

JSONObject approvalOffer(const ApprovalOffer& offer) { return fieldsObject(offer); }

JSONObject approvalProve(const base::Bytes& srpM1) { return fieldsObject(ApprovalProof{srpM1}); }

JSONObject approvalRetry(const base::Bytes& srpA) { return fieldsObject(ApprovalRetry{srpA}); }

JSONObject approvalApprove(const ApprovalGrant& grant) { return fieldsObject(grant); }

JSONObject approvalEnd(ApprovalEndReason reason) { return fieldsObject(ApprovalEnd{reason}); }

std::optional<ApprovalTicket> approvalTicketAnswer(base::ByteView body) { return recordAnswer<ApprovalTicket>(body); }

std::optional<std::vector<PendingApproval>> pendingAnswer(base::ByteView body) {
  // Only the list inside the envelope is handed on. An answer with an empty list gives an empty
  // vector, not none.
  auto answer = recordAnswer<PendingApprovals>(body);
  if (!answer) return std::nullopt;
  return std::move(answer->requests);
}

std::optional<ApprovalStatus> approvalAnswer(base::ByteView body) { return recordAnswer<ApprovalStatus>(body); }

// A count of 0 is still a value, so callers must test for presence.
std::optional<std::int64_t> wrongCodesAnswer(base::ByteView body) {
  auto answer = recordAnswer<WrongCodes>(body);
  if (!answer) return std::nullopt;
  return answer->wrongCodes;
}

}  // namespace tallowmere::Wire
