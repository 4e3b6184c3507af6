#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/Service/ServiceApprovals.hpp"
#include "core/Service/ServiceSession.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::Wire {

// The bodies of device approval. Ids go out in lower case, bytes as base64url without "=".
// Readers give none when the answer does not read as the call expects (a required member missing,
// null or of another JSON type); an optional byte value that is not base64url is simply absent.

marlowgate::JSONObject approvalRequest(const base::UUID& challengeID, const std::string& code,
                                       const ServiceDevice& device, const base::Bytes& srpA,
                                       const base::Bytes& publicKey);
marlowgate::JSONObject approvalOffer(const ApprovalOffer& offer);
marlowgate::JSONObject approvalProve(const base::Bytes& srpM1);
marlowgate::JSONObject approvalRetry(const base::Bytes& srpA);
marlowgate::JSONObject approvalApprove(const ApprovalGrant& grant);
marlowgate::JSONObject approvalEnd(ApprovalEndReason reason);

// "requestId" must be an id and "expiresAt" a moment.
std::optional<ApprovalTicket> approvalTicketAnswer(base::ByteView body);
// An item whose id or request time does not read is left out; the others keep their order.
std::optional<std::vector<PendingApproval>> pendingAnswer(base::ByteView body);
// None for a state that is none of the seven. The offer and the grant come only whole; a session
// whose expiry or device does not read is absent; an account id that is no id leaves the e-mail.
std::optional<ApprovalStatus> approvalAnswer(base::ByteView body);
std::optional<std::int64_t> wrongCodesAnswer(base::ByteView body);

}  // namespace tallowmere::Wire
