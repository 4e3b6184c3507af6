#include "core/Service/ApprovalsWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

namespace {

using marlowgate::JSONObject;

// Three byte members that only mean something together.
template <typename Whole>
std::optional<Whole> approvalsWireTriple(Reader& in, std::string_view a, std::string_view b, std::string_view c) {
  auto first = in.optionalBytes(a), second = in.optionalBytes(b), third = in.optionalBytes(c);
  if (!first || !second || !third) return std::nullopt;
  return Whole{std::move(*first), std::move(*second), std::move(*third)};
}

}  // namespace

JSONObject approvalRequest(const base::UUID& challengeID, const std::string& code, const ServiceDevice& device,
                           const base::Bytes& srpA, const base::Bytes& publicKey) {
  return {{"challengeId", idText(challengeID)},
          {"code", code},
          {"device", Wire::device(device)},
          {"srpA", base64url(srpA)},
          {"publicKey", base64url(publicKey)}};
}

JSONObject approvalOffer(const ApprovalOffer& offer) {
  return {{"salt", base64url(offer.salt)}, {"srpB", base64url(offer.srpB)}, {"publicKey", base64url(offer.publicKey)}};
}

JSONObject approvalProve(const base::Bytes& srpM1) { return {{"srpM1", base64url(srpM1)}}; }

JSONObject approvalRetry(const base::Bytes& srpA) { return {{"srpA", base64url(srpA)}}; }

JSONObject approvalApprove(const ApprovalGrant& grant) {
  return {{"srpM2", base64url(grant.srpM2)},
          {"sealedAccountKey", base64url(grant.sealedAccountKey)},
          {"nonce", base64url(grant.nonce)}};
}

JSONObject approvalEnd(ApprovalEndReason reason) { return {{"reason", std::string(base::toText(reason))}}; }

std::optional<ApprovalTicket> approvalTicketAnswer(base::ByteView body) { return recordAnswer<ApprovalTicket>(body); }

std::optional<std::vector<PendingApproval>> pendingAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<PendingApproval>> {
    const auto* items = in.array("requests");
    if (!items) return std::nullopt;
    std::vector<PendingApproval> pending;
    for (const auto& item : *items) {
      const auto* fields = item.object();
      if (!fields) return std::nullopt;
      Reader row(*fields);
      PendingApproval request;
      const bool read = readAnswerFields(row, request);
      if (row.failed()) return std::nullopt;
      if (!read) continue;
      pending.push_back(std::move(request));
    }
    return pending;
  });
}

std::optional<ApprovalStatus> approvalAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ApprovalStatus> {
    ApprovalStatus status;
    auto state = base::fromText<ApprovalState>(in.text("state"));
    status.wrongCodes = in.integer("wrongCodes");
    status.endedReason = in.optionalText("endedReason");
    status.deviceKind = in.optionalText("deviceKind");
    status.deviceModel = in.optionalText("deviceModel");
    status.srpA = in.optionalBytes("srpA");
    status.publicKey = in.optionalBytes("publicKey");
    status.offer = approvalsWireTriple<ApprovalOffer>(in, "salt", "srpB", "approverPublicKey");
    status.srpM1 = in.optionalBytes("srpM1");
    status.grant = approvalsWireTriple<ApprovalGrant>(in, "srpM2", "sealedAccountKey", "nonce");
    if (const auto* session = in.optionalObject("session")) status.session = Wire::session(*session);
    if (const auto* account = in.optionalObject("account")) {
      Reader fields(*account);
      auto id = fields.text("id");
      auto email = fields.text("email");
      if (fields.failed()) return std::nullopt;
      status.accountID = Wire::id(id);
      status.email = std::move(email);
    }
    if (in.failed() || !state) return std::nullopt;
    status.state = *state;
    return status;
  });
}

std::optional<std::int64_t> wrongCodesAnswer(base::ByteView body) { return integerAnswer(body, "wrongCodes"); }

}  // namespace tallowmere::Wire
