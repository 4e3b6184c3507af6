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
          [](const SharingChange::Agree& agree) -> std::optional<JSONObject> { return fieldsObject(agree); },
          [](const SharingChange::Ack& ack) -> std::optional<JSONObject> { return fieldsObject(ack); },
          [&](const SharingChange::Stop& stop) -> std::optional<JSONObject> {
            // The seal goes only with what was shared.
            return fieldsObject(SharingStopRequest{stop, stop.deleteShared ? agreementSeal : std::nullopt});
          },
          [](const auto&) -> std::optional<JSONObject> { return std::nullopt; },
      },
      change.change);
}

JSONObject partnersWrite(const SealedBytes& sealed, std::int64_t baseRevision) {
  return fieldsObject(PartnersWrite{sealed, baseRevision});
}

std::optional<SharingAgreement> agreement(const JSONObject& object) { return answerRecord<SharingAgreement>(object); }

std::optional<SharingAgreement> agreementAnswer(base::ByteView body) { return recordAnswer<SharingAgreement>(body); }

std::optional<std::vector<SharingAgreement>> agreementsAnswer(base::ByteView body) {
  auto answer = recordAnswer<SharingAgreements>(body);
  if (!answer) return std::nullopt;
  return std::move(answer->agreements);
}

std::optional<AccountTerms> accountTermsAnswer(base::ByteView body) { return recordAnswer<AccountTerms>(body); }

std::optional<PartnersRow> partnersAnswer(base::ByteView body) {
  auto row = recordAnswer<PartnersRow>(body);
  if (row && !row->sealed && row->revision > 0) return std::nullopt;
  return row;
}

}  // namespace tallowmere::Wire
