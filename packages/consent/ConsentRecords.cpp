#include "packages/consent/ConsentRecords.hpp"

#include "packages/formats/DocumentedFields.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace marlowgate {

namespace {

// A purpose is coded as its bare text, and any text reads.
const Codec<PurposeID> purposeCodec{
    [](const JSONValue& value) -> std::optional<PurposeID> {
      auto* text = value.string();
      return text ? std::optional<PurposeID>(PurposeID{*text}) : std::nullopt;
    },
    [](const PurposeID& purpose) -> std::optional<JSONValue> { return JSONValue(purpose.rawValue); },
};

template <typename Coder, typename Record>
void codeConsent(Coder& coder, Record& record) {
  coder.field("purpose", record.purpose, purposeCodec);
  coder.field("state", record.state);
  coder.field("at", record.at);
  coder.field("policyVersion", record.policyVersion);
  coder.field("appVersion", record.appVersion);
  coder.field("by", record.by);
  coder.field("wordsVersion", record.wordsVersion);
}

template <typename Coder, typename Record>
void codeSentItem(Coder& coder, Record& record) {
  coder.field("kind", record.kind);
  coder.field("amount", record.amount);
}

template <typename Coder, typename Record>
void codeShare(Coder& coder, Record& record) {
  coder.field("purpose", record.purpose, purposeCodec);
  coder.field("recipient", record.recipient);
  coder.field("sent", record.sent);
  coder.field("at", record.at);
  coder.field("reference", record.reference);
  coder.field("wordsVersion", record.wordsVersion);
}

template <typename Coder, typename Record>
void codeTerms(Coder& coder, Record& record) {
  coder.field("termsVersion", record.termsVersion);
  coder.field("policyVersion", record.policyVersion);
  coder.field("appVersion", record.appVersion);
  coder.field("at", record.at);
  coder.field("surface", record.surface);
}

}  // namespace

void decode(ObjectReader& in, ConsentRecord& record) { codeConsent(in, record); }
void encode(ObjectWriter& out, const ConsentRecord& record) { codeConsent(out, record); }
void decode(ObjectReader& in, SentItem& record) { codeSentItem(in, record); }
void encode(ObjectWriter& out, const SentItem& record) { codeSentItem(out, record); }
void decode(ObjectReader& in, ShareRecord& record) { codeShare(in, record); }
void encode(ObjectWriter& out, const ShareRecord& record) { codeShare(out, record); }
void decode(ObjectReader& in, TermsRecord& record) { codeTerms(in, record); }
void encode(ObjectWriter& out, const TermsRecord& record) { codeTerms(out, record); }

const std::vector<std::string>& ConsentRecord::fieldPaths() {
  static const std::vector<std::string> paths{"purpose",    "state", "at",          "policyVersion",
                                              "appVersion", "by",    "wordsVersion"};
  return paths;
}

const std::vector<std::string>& SentItem::fieldPaths() {
  static const std::vector<std::string> paths{"kind", "amount"};
  return paths;
}

const std::vector<std::string>& ShareRecord::fieldPaths() {
  static const std::vector<std::string> paths =
      concatPaths({"purpose", "recipient"}, marlowgate::fieldPaths<SentItem>("sent[]"),
                  std::vector<std::string>{"at", "reference", "wordsVersion"});
  return paths;
}

const std::vector<std::string>& TermsRecord::fieldPaths() {
  static const std::vector<std::string> paths{"termsVersion", "policyVersion", "appVersion", "at", "surface"};
  return paths;
}

}  // namespace marlowgate
