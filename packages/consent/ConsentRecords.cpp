/*
 * Defines how consent, share and terms records map to JSON fields. The consent and share records
 * have field lists written as functions because their purpose is coded as bare text through its
 * own codec; the other two list plain fields.
 */
#include "packages/consent/ConsentRecords.hpp"

#include "packages/formats/RecordCoding.hpp"

namespace marlowgate {

namespace {

// A purpose is coded as its bare text, and any text reads.
const Codec<PurposeID> purposeCodec{
    [](const JSONValue& value) -> std::optional<PurposeID> {
      // A value that is not a JSON string gives nullopt rather than an empty identifier, which
      // would itself be a valid purpose.
      auto* text = value.string();
      return text ? std::optional<PurposeID>(PurposeID{*text}) : std::nullopt;
    },
    [](const PurposeID& purpose) -> std::optional<JSONValue> { return JSONValue(purpose.rawValue); },
};

// Coder and Record are both template parameters, so one field list can serve reading into a record
// and writing from a const one.
template <typename Coder, typename Record>
void codeConsent(Coder& coder, Record& record) {
  coder.field("purpose", record.purpose, purposeCodec);
  MARLOWGATE_FIELDS(coder, record, state, at, policyVersion, appVersion, by, wordsVersion);
}

template <typename Coder, typename Record>
void codeShare(Coder& coder, Record& record) {
  coder.field("purpose", record.purpose, purposeCodec);
  MARLOWGATE_FIELDS(coder, record, recipient, sent, at, reference, wordsVersion);
}

}  // namespace

MARLOWGATE_CODED_BY(ConsentRecord, codeConsent)
MARLOWGATE_CODED_FIELDS(SentItem, kind, amount)
MARLOWGATE_CODED_BY(ShareRecord, codeShare)
MARLOWGATE_CODED_FIELDS(TermsRecord, termsVersion, policyVersion, appVersion, at, surface)

const std::vector<std::string>& ConsentRecord::fieldPaths() { return listedPathsOnce<ConsentRecord>(); }

const std::vector<std::string>& SentItem::fieldPaths() { return listedPathsOnce<SentItem>(); }

const std::vector<std::string>& ShareRecord::fieldPaths() { return listedPathsOnce<ShareRecord>(); }

const std::vector<std::string>& TermsRecord::fieldPaths() { return listedPathsOnce<TermsRecord>(); }

}  // namespace marlowgate
