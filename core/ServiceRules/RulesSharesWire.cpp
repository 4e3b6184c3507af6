#include "core/ServiceRules/RulesSharesWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/RulesWireReading.hpp"

namespace tallowmere::RulesWire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

std::optional<ShareRequest> shareCreateOf(base::ByteView body) { return requestRecord<ShareRequest>(body); }

std::optional<ShareWithdrawRequest> shareWithdrawOf(base::ByteView body) {
  return requestRecord<ShareWithdrawRequest>(body);
}

std::optional<ShareClaimRequest> shareClaimOf(base::ByteView body) { return requestRecord<ShareClaimRequest>(body); }

std::optional<PartnersWrite> partnersWriteOf(base::ByteView body) { return requestRecord<PartnersWrite>(body); }

std::optional<SharingAskRequest> sharingAskOf(base::ByteView body) { return requestRecord<SharingAskRequest>(body); }

std::optional<SharingChangeRequest> sharingChangeOf(std::string_view verb, base::ByteView body) {
  if (verb == "decline") return SharingChangeRequest{{SharingChange::Decline{}}, std::nullopt};
  if (verb == "pause") return SharingChangeRequest{{SharingChange::Pause{}}, std::nullopt};
  if (verb == "resume") return SharingChangeRequest{{SharingChange::Resume{}}, std::nullopt};
  if (verb == "agree")
    return readBody(body, [](Wire::Reader& in) {
      auto proof = readBytes(in, in.text("agreeProof"));
      return SharingChangeRequest{{SharingChange::Agree{proof, readID(in, "askId")}}, std::nullopt};
    });
  if (verb == "ack")
    return readBody(body, [](Wire::Reader& in) {
      auto proof = readBytes(in, in.text("ackProof"));
      return SharingChangeRequest{{SharingChange::Ack{proof, readBytes(in, in.text("agreeProof"))}}, std::nullopt};
    });
  if (verb == "stop")
    return readBody(body, [](Wire::Reader& in) {
      SharingChangeRequest request{{SharingChange::Stop{in.flag("deleteShared")}}, std::nullopt};
      auto seal = readOptionalBytes(in, "agreementSeal");
      auto sealedAt = in.optionalText("sealedAt");
      if (seal && sealedAt) request.agreementSeal = MomentSeal{*seal, *sealedAt};
      return request;
    });
  return std::nullopt;
}

JSONObject agreementAnswer(const SharingAgreement& agreement) {
  auto out = Wire::fieldsObject(agreement);
  if (agreement.stopSeal) {
    out.emplace("stopSeal", Wire::base64url(agreement.stopSeal->seal));
    out.emplace("stopSealedAt", agreement.stopSeal->sealedAt);
  }
  return out;
}

JSONObject agreementsAnswer(const std::vector<SharingAgreement>& agreements) {
  JSONArray out;
  for (const auto& agreement : agreements) out.emplace_back(agreementAnswer(agreement));
  return {{"agreements", std::move(out)}};
}

JSONObject accountTermsAnswer(const AccountTerms& terms) { return Wire::fieldsObject(terms); }

JSONObject partnersAnswer(const PartnersRow& row) { return Wire::fieldsObject(row); }

JSONObject shareCreateAnswer(const std::vector<SharePartAddress>& uploads) {
  ShareUploads answer{{}, "9999-12-31T23:59:59.999Z"};  // the service keeps no deadline of its own
  for (const auto& upload : uploads) answer.uploads.push_back({upload.name, upload.url});
  return Wire::fieldsObject(answer);
}

JSONObject shareCommitAnswer(ShareMoment committedAt) { return {{"committedAt", Wire::momentText(committedAt)}}; }

JSONObject sharesListAnswer(const AccountShares& shares) {
  return {{"sent", Wire::fieldsArray(shares.sent)}, {"claimed", Wire::fieldsArray(shares.claimed)}};
}

JSONObject shareClaimAnswer(ShareMoment claimedAt) { return {{"claimedAt", Wire::momentText(claimedAt)}}; }

JSONObject incomingSharesAnswer(const std::vector<IncomingShare>& shares) {
  return {{"shares", Wire::fieldsArray(shares)}};
}

JSONObject shareOpenedAnswer(const ShareOpenedAnswer& opened) {
  auto out = Wire::fieldsObject(opened);
  out.emplace("kind", "link");
  return out;
}

}  // namespace tallowmere::RulesWire
