/*
 * Reads the request bodies of shares, sharing agreements and the partners file into records, and
 * writes the service's results back as JSON objects. Most readers are a single requestRecord call
 * that gives none for a body that does not read. A change to an agreement is the exception, since
 * the verb decides which record the body must hold, or whether it is looked at. The answers go
 * through Wire::fieldsObject, with lists and bare moments first wrapped in a record that gives
 * them a field name.
 */
#include "core/ServiceRules/RulesSharesWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/RulesWireReading.hpp"

namespace tallowmere::RulesWire {

using marlowgate::JSONObject;

std::optional<ShareRequest> shareCreateOf(base::ByteView body) { return requestRecord<ShareRequest>(body); }

std::optional<ShareWithdrawRequest> shareWithdrawOf(base::ByteView body) {
  return requestRecord<ShareWithdrawRequest>(body);
}

std::optional<ShareClaimRequest> shareClaimOf(base::ByteView body) { return requestRecord<ShareClaimRequest>(body); }

std::optional<PartnersWrite> partnersWriteOf(base::ByteView body) { return requestRecord<PartnersWrite>(body); }

std::optional<SharingAskRequest> sharingAskOf(base::ByteView body) { return requestRecord<SharingAskRequest>(body); }

std::optional<SharingChangeRequest> sharingChangeOf(std::string_view verb, base::ByteView body) {
  // Decline, pause and resume say everything in the verb, so the body is not read and even a
  // malformed one is accepted.
  if (verb == "decline") return SharingChangeRequest{{SharingChange::Decline{}}, std::nullopt};
  if (verb == "pause") return SharingChangeRequest{{SharingChange::Pause{}}, std::nullopt};
  if (verb == "resume") return SharingChangeRequest{{SharingChange::Resume{}}, std::nullopt};
  if (verb == "agree") {
    // From here the verb needs its body. With "agree", a body that does not read as Agree gives
    // none and no change is made from the verb alone.
    auto agree = requestRecord<SharingChange::Agree>(body);
    if (!agree) return std::nullopt;
    return SharingChangeRequest{{*agree}, std::nullopt};
  }
  if (verb == "ack") {
    auto ack = requestRecord<SharingChange::Ack>(body);
    if (!ack) return std::nullopt;
    return SharingChangeRequest{{*ack}, std::nullopt};
  }
  if (verb == "stop") {
    auto stop = requestRecord<SharingStopRequest>(body);
    if (!stop) return std::nullopt;
    // Stop is the one verb that carries a seal beside the change, so the request record is split
    // into its two parts; the other verbs leave the seal none.
    return SharingChangeRequest{{stop->stop}, stop->agreementSeal};
  }
  // An unknown verb gives the same none as an unreadable body, so the caller cannot tell them
  // apart. Verbs match exactly: "Pause" ends up here.
  return std::nullopt;
}

JSONObject agreementAnswer(const SharingAgreement& agreement) { return Wire::fieldsObject(agreement); }

JSONObject agreementsAnswer(const std::vector<SharingAgreement>& agreements) {
  return Wire::fieldsObject(SharingAgreements{agreements});
}

JSONObject accountTermsAnswer(const AccountTerms& terms) { return Wire::fieldsObject(terms); }

JSONObject partnersAnswer(const PartnersRow& row) { return Wire::fieldsObject(row); }

JSONObject shareCreateAnswer(const std::vector<SharePartAddress>& uploads) {
  ShareUploads answer{{}, "9999-12-31T23:59:59.999Z"};  // the service keeps no deadline of its own
  // Only name and url are passed on, in the order the service gave them; no addresses make an
  // empty list.
  for (const auto& upload : uploads) answer.uploads.push_back({upload.name, upload.url});
  return Wire::fieldsObject(answer);
}

JSONObject shareCommitAnswer(ShareMoment committedAt) {
  // The moment is turned into text here because the record is filled with text, whereas the claim
  // answer below hands over the moment itself.
  return Wire::fieldsObject(ShareCommitted{Wire::momentText(committedAt)});
}

JSONObject sharesListAnswer(const AccountShares& shares) { return Wire::fieldsObject(shares); }

JSONObject shareClaimAnswer(ShareMoment claimedAt) { return Wire::fieldsObject(ShareClaimed{claimedAt}); }

JSONObject incomingSharesAnswer(const std::vector<IncomingShare>& shares) {
  return Wire::fieldsObject(IncomingShares{shares});
}

JSONObject shareOpenedAnswer(const ShareOpenedAnswer& opened) {
  OpenedShareAnswer answer;
  // Only this field is set, so anything else in the record keeps its default.
  answer.opened = opened;
  return Wire::fieldsObject(answer);
}

}  // namespace tallowmere::RulesWire
