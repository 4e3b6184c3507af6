#include "core/Service/SharingWire.hpp"

#include "base/EnumText.hpp"
#include "base/Overloaded.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONObject;

JSONObject sharingAsk(const base::UUID& accountID, const base::UUID& id, const base::Bytes& askProof,
                      const std::string& askedAt) {
  return fieldsObject(SharingAskRequest{accountID, id, askProof, askedAt});
}

std::optional<JSONObject> sharingChange(const SharingChange& change, const std::optional<MomentSeal>& agreementSeal) {
  return std::visit(
      base::Overloaded{
          [](const SharingChange::Agree& agree) -> std::optional<JSONObject> {
            return JSONObject{{"agreeProof", base64url(agree.proof)}, {"askId", idText(agree.askID)}};
          },
          [](const SharingChange::Ack& ack) -> std::optional<JSONObject> {
            return JSONObject{{"ackProof", base64url(ack.proof)}, {"agreeProof", base64url(ack.agreeProof)}};
          },
          [&](const SharingChange::Stop& stop) -> std::optional<JSONObject> {
            JSONObject out{{"deleteShared", stop.deleteShared}};
            if (stop.deleteShared && agreementSeal) {
              out.emplace("agreementSeal", base64url(agreementSeal->seal));
              out.emplace("sealedAt", agreementSeal->sealedAt);
            }
            return out;
          },
          [](const auto&) -> std::optional<JSONObject> { return std::nullopt; },
      },
      change.change);
}

JSONObject partnersWrite(const SealedBytes& sealed, std::int64_t baseRevision) {
  return fieldsObject(PartnersWrite{sealed, baseRevision});
}

std::optional<SharingAgreement> agreement(const JSONObject& object) {
  Reader in(object);
  SharingAgreement read;
  const bool converted = readAnswerFields(in, read);
  auto stopSeal = in.optionalBytes("stopSeal");
  auto stopSealedAt = in.optionalText("stopSealedAt");
  if (in.failed() || !converted) return std::nullopt;
  if (stopSeal && stopSealedAt) read.stopSeal = MomentSeal{std::move(*stopSeal), std::move(*stopSealedAt)};
  return read;
}

std::optional<SharingAgreement> agreementAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  return agreement(*object);
}

std::optional<std::vector<SharingAgreement>> agreementsAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<SharingAgreement>> {
    auto* list = in.array("agreements");
    if (in.failed()) return std::nullopt;
    return everyObject(*list, agreement);
  });
}

std::optional<AccountTerms> accountTermsAnswer(base::ByteView body) { return recordAnswer<AccountTerms>(body); }

std::optional<PartnersRow> partnersAnswer(base::ByteView body) {
  auto row = recordAnswer<PartnersRow>(body);
  if (row && !row->sealed && row->revision > 0) return std::nullopt;
  return row;
}

}  // namespace tallowmere::Wire
