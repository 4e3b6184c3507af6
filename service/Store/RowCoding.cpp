// The one file of the service that codes its records with nlohmann-json: a record's fields are
// listed once (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT), so that its row is written and
// read from the same list, and a field added later reads as its default from rows written before
// it. Every other file codes a record through `rowText` and `rowRecord`.
#include "service/Store/RowCoding.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "base/Base64.hpp"
#include "base/EnumText.hpp"
#include "base/Hex.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "service/Store/BodyFolder.hpp"
#include "service/Store/BodyRouting.hpp"

namespace nlohmann {

template <>
struct adl_serializer<base::UUID> {
  static void to_json(json& j, const base::UUID& id) { j = id.text(); }
  // A text that is no UUID throws std::invalid_argument, as the other readers here do for a bad
  // value. That is not one of nlohmann's exceptions, so it passes through the catch in `rowRecord`
  // with its words unchanged.
  static void from_json(const json& j, base::UUID& id) {
    auto read = base::UUID::fromText(j.get<std::string>());
    if (!read) throw std::invalid_argument("not a UUID");
    id = *read;
  }
};

// Raw bytes need not be UTF-8, and nlohmann's dump() throws on a string that is not, so they are
// kept as base64 text.
template <>
struct adl_serializer<base::Bytes> {
  static void to_json(json& j, const base::Bytes& bytes) { j = base::base64::encode(bytes); }
  static void from_json(const json& j, base::Bytes& bytes) {
    auto read = base::base64::decode(j.get<std::string>());
    if (!read) throw std::invalid_argument("not base64");
    bytes = std::move(*read);
  }
};

// An empty optional is written as null under its key, not left out. A key that is missing from an
// older row does not come here: the field list's default stands in for it.
template <typename T>
struct adl_serializer<std::optional<T>> {
  static void to_json(json& j, const std::optional<T>& value) {
    if (value)
      j = *value;
    else
      j = nullptr;
  }
  static void from_json(const json& j, std::optional<T>& value) {
    if (j.is_null())
      value.reset();
    else {
      // Not get<T>() nor emplace(), which ask whether T is default-constructible: clang 16 answers no
      // for a record nested in one that was incomplete when it first asked (the account's web
      // terms), and keeps that answer.
      T read{};
      j.get_to(read);
      value = std::move(read);
    }
  }
};

// A moment is kept as the bare count of system_clock's own ticks since its epoch. The row does not
// say how long a tick is, and the standard library chooses it, so a row reads as the same moment
// where the tick is the same.
template <>
struct adl_serializer<std::chrono::system_clock::time_point> {
  using Moment = std::chrono::system_clock::time_point;
  static void to_json(json& j, const Moment& moment) { j = std::int64_t(moment.time_since_epoch().count()); }
  static void from_json(const json& j, Moment& moment) { moment = Moment(Moment::duration(j.get<std::int64_t>())); }
};

// Chosen just for enums that have texts (`HasEnumTexts`). The row holds the text and not the
// number, so reordering the cases leaves stored rows readable, while changing a text makes rows
// with the old one throw.
template <typename E>
struct adl_serializer<E, std::enable_if_t<base::HasEnumTexts<E>>> {
  static void to_json(json& j, const E& value) { j = std::string(base::toText(value)); }
  static void from_json(const json& j, E& value) {
    auto read = base::fromText<E>(j.get<std::string>());
    if (!read) throw std::invalid_argument("not a known case");
    value = *read;
  }
};

// A body is kept beside the row, named by its digest; a body of several pieces (a recording
// joined from its parts) as the list of its pieces' bodies, so that joining the parts a store
// holds already writes nothing again.
template <>
struct adl_serializer<tallowmere::SharedBytes> {
  // Gives the digest that stands for the bytes in the row. When a list is set for the coding
  // (`bodiesListed`), the bytes are added to it beside their digest, which is how the code writing
  // the row learns which bodies must be kept with it. Nothing is filtered here: a body named twice
  // is listed twice.
  static std::string named(const tallowmere::SharedBytes& bytes) {
    using namespace tallowmere::service::stateRows;
    std::string digest = keptDigestOf(bytes);
    if (auto* listed = bodiesListed()) listed->push_back({digest, bytes});
    return digest;
  }
  // Empty bytes and bytes in one piece take the first form, with "body". Pieces of 10, 20 and 30
  // bytes give "bodies" with three digests in their order and a "size" of 60, the size of the
  // whole. The reader tells the two forms apart by the key.
  static void to_json(json& j, const tallowmere::SharedBytes& bytes) {
    const auto pieces = bytes.pieces();
    if (pieces.size() <= 1) {
      j = json{{"body", named(bytes)}, {"size", bytes.size()}};
      return;
    }
    json names = json::array();
    for (const auto& piece : pieces) names.push_back(named(piece));
    j = json{{"bodies", names}, {"size", bytes.size()}};
  }
  // Fetches one body by its digest. The name is checked first, so that neither the hex decoding
  // nor the reader is handed anything but a digest. The digest is noted in `digestsNamed` before
  // the body is looked for, so it is listed even when the body turns out to be missing or there is
  // no reader, both of which throw.
  static tallowmere::SharedBytes read(const std::string& digest) {
    using namespace tallowmere::service::stateRows;
    if (!tallowmere::service::isBodyDigest(digest)) throw std::invalid_argument("a body name that is not a digest");
    if (auto* named = digestsNamed()) (void)base::hex::decode(digest, named->emplace_back());
    const auto* reader = bodyReader();
    if (!reader) throw std::invalid_argument("body missing: " + digest);
    auto read = (*reader)(digest);
    if (!read) throw std::invalid_argument(read.error());
    return std::move(*read);
  }
  static void from_json(const json& j, tallowmere::SharedBytes& bytes) {
    if (j.contains("bodies")) {
      std::vector<tallowmere::SharedBytes> pieces;
      // Pieces are joined in the order the row lists them. One that cannot be read throws, so a
      // partly filled body is not returned.
      for (const auto& name : j.at("bodies")) pieces.push_back(read(name.get<std::string>()));
      bytes = tallowmere::SharedBytes::joined(pieces);
    } else {
      bytes = read(j.at("body").get<std::string>());
    }
    // The size is compared with what was really read: pieces of 10 and 20 bytes pass with 30 and
    // throw with 31. The sign is tested before the cast because -1 as a std::size_t would become
    // the largest value there is.
    const auto size = j.at("size").get<std::int64_t>();
    if (size < 0 || bytes.size() != static_cast<std::size_t>(size))
      throw std::invalid_argument("a body of another size than its row says");
  }
};

// Documents the program already codes (events, crash reports) are kept as their own JSON text.
template <>
struct adl_serializer<marlowgate::JSONObject> {
  // The object becomes a JSON string inside the row's JSON, so {"a":1.5} is kept as quoted text.
  // `rowCodingCheckNumbers` sees a string there and does not look at the numbers in it, which lets
  // these documents hold fractions that a record's own fields may not.
  static void to_json(json& j, const marlowgate::JSONObject& object) {
    j = marlowgate::JSONValue(object).print(marlowgate::JSONStyle::compact).value_or("{}");
  }
  static void from_json(const json& j, marlowgate::JSONObject& object) {
    auto parsed = marlowgate::JSONValue::parse(j.get<std::string>());
    // Text can parse and still be refused: [1] is good JSON but not an object.
    if (!parsed || !parsed->object()) throw std::invalid_argument("not a JSON object");
    object = *parsed->object();
  }
};

template <>
struct adl_serializer<tallowmere::CrashReport> {
  // Kept as quoted text like the JSON objects above, but through the report's own coding. A report
  // that does not encode throws out of `rowText`, so no row text comes of it.
  static void to_json(json& j, const tallowmere::CrashReport& report) {
    auto text = marlowgate::encodeJSON(report, marlowgate::JSONStyle::compact);
    if (!text) throw std::invalid_argument("crash report does not write");
    j = *text;
  }
  static void from_json(const json& j, tallowmere::CrashReport& report) {
    auto read = marlowgate::decodeJSON<tallowmere::CrashReport>(j.get<std::string>());
    if (!read) throw std::invalid_argument("crash report does not read");
    report = std::move(*read);
  }
};

}  // namespace nlohmann

namespace tallowmere {

namespace {

// A case by its text both ways; a text of no case is damage (nlohmann's own enum table reads it as
// the first case, so that a share of an unknown state would read as waiting).
template <typename E, std::size_t N>
void rowCodingCaseTo(nlohmann::json& j, E value, const std::pair<E, const char*> (&cases)[N]) {
  // N is deduced from the table, so a table can grow without a change here. A case added to the
  // enum but not to its table throws when it is first written, before it can reach a row.
  for (const auto& [known, text] : cases)
    if (known == value) return void(j = text);
  throw std::invalid_argument("a case without its text");
}

template <typename E, std::size_t N>
void rowCodingCaseFrom(const nlohmann::json& j, E& value, const std::pair<E, const char*> (&cases)[N]) {
  // get_ref throws nlohmann's type error when the value is not a string, and `rowRecord` turns
  // that into std::invalid_argument. The comparison is exact, so "Waiting" is not "waiting".
  const auto& text = j.get_ref<const std::string&>();
  for (const auto& [known, name] : cases)
    if (text == name) return void(value = known);
  throw std::invalid_argument("not a known case");
}

// These texts are what stored rows hold, for writing and reading alike. A new case needs its line
// here, and a changed text makes the rows written with the old one unreadable.
const std::pair<RulesShareState, const char*> rowCodingShareStates[] = {{RulesShareState::waiting, "waiting"},
                                                                        {RulesShareState::claimed, "claimed"},
                                                                        {RulesShareState::withdrawn, "withdrawn"}};
const std::pair<RulesAgreementState, const char*> rowCodingAgreementStates[] = {
    {RulesAgreementState::asked, "asked"},
    {RulesAgreementState::on, "on"},
    {RulesAgreementState::paused, "paused"},
    {RulesAgreementState::stopped, "stopped"}};

}  // namespace

// nlohmann finds this overload and the three after it through the namespace of the value's type.
// Without them it would fall back to its own handling of enums, which writes the underlying number
// and accepts any number when reading.
inline void to_json(nlohmann::json& j, const RulesShareState& value) {
  rowCodingCaseTo(j, value, rowCodingShareStates);
}
inline void from_json(const nlohmann::json& j, RulesShareState& value) {
  rowCodingCaseFrom(j, value, rowCodingShareStates);
}
inline void to_json(nlohmann::json& j, const RulesAgreementState& value) {
  rowCodingCaseTo(j, value, rowCodingAgreementStates);
}
inline void from_json(const nlohmann::json& j, RulesAgreementState& value) {
  rowCodingCaseFrom(j, value, rowCodingAgreementStates);
}

// In each list below the member's name is also its key in the row. Renaming a member therefore
// makes it read as its default from rows written before, and a member left out of its list is
// dropped at writing without an error. Keys in a row that the list does not name are ignored, so
// taking a member out leaves old rows readable, though its value is gone once the row is written
// again.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(KDFParameters, algorithm, version, memoryKiB, iterations, parallelism)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(KeyCopy, ciphertext, nonce, kdf, salt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SealedBytes, ciphertext, nonce)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesAccount::WebTerms, termsVersion, policyVersion, at)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesAccount, id, email, salt, kdf, signInHash, passwordCopy,
                                                recoveryCopy, recoveryHash, publicKey, privateKeyCopy,
                                                passwordCopyStale, passwordResetAt, recoveryKeyCopy, createdAt,
                                                recoveryReplacedAt, usageReporting, madeViaShare, webTerms)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesChallenge, email, purpose, code, attempts, expiresAt, consumed)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesSession, accountID, deviceID, refreshDigest, createdAt,
                                                accessExpiresAt, locked, signedInAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesRecoveryToken, accountID, expiresAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesFailures, count, last, until)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesWrongCodes, count, since, blockedUntil)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesDevice, accountID, kind, localUserID, installID)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesDeviceFacts, model, approvedBy, approvedAt, firstSeen)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ServiceDevice, id, kind, localUserID, installID, model)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ApprovalOffer, salt, srpB, publicKey)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ApprovalGrant, srpM2, sealedAccountKey, nonce)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesApproval, accountID, state, wrongCodes, createdAt, expiresAt,
                                                endedReason, tokenHash, device, srpA, publicKey, approver, offer, srpM1,
                                                grant)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesNotice, email, deviceKind)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesHandover, accountID, sealedAccountKey, nonce, recordID, madeAt)

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesOtherDeletion, seal, kind, sealedAt, by)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesShare, id, senderAccountID, senderRecordID, recipientAccountID,
                                                state, claimedByAccountID, claimedRecordID, withdrawnAt, otherDeletedAt,
                                                otherDeletedBy, deletion, kind, keyWrap, asksOngoing, createdAt,
                                                committed, firstOpenedAt, claimedAt, receipt, parts, claimTokenHash)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesAgreementSide, askProof, askedAtText, agreeProof, agreeAskID,
                                                ackProof, ackAgreeProof)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MomentSeal, seal, sealedAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesAgreement, id, firstAccount, secondAccount, state, pausedBy,
                                                stoppedBy, stoppedAt, sides, sharedDeleted, askedBy, askedAt, agreedAt,
                                                pausedAt, stopSeal, stopSealedBy)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SyncObjectRow, kind, objectID, recordID, createdAt, updatedAt,
                                                deletedAt, deviceID, formatKind, formatVersion, size, revision,
                                                downloadURL, deletionSeal, deletionSealedAt, deletionKind,
                                                deletionShareID, deletionAgreementID, deletionBy,
                                                deletionSenderRecordID)
// A stored row is kept as the row the wire carries, every member of it.
inline void to_json(nlohmann::json& j, const StoredRow& row) { j = SyncObjectRow(row); }
// Reads a whole `SyncObjectRow` first and then assigns it, so that the list above serves both
// types and `StoredRow` needs none of its own. A member added to the wire's row has to be added to
// that list to be stored.
inline void from_json(const nlohmann::json& j, StoredRow& row) {
  SyncObjectRow read;
  j.get_to(read);
  row = read;
}
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesStored, row, bytes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SyncUpload, kind, objectID, recordID, createdAt, updatedAt, formatKind,
                                                formatVersion, size, baseRevision)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesPendingUpload, accountID, upload, deviceID, token, expiresAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesPartners, file, revision)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesCommittedUpload, accountID, revision, expiresAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RecordingUpload, kind, fileID, recordID, createdAt, updatedAt,
                                                formatKind, formatVersion, size, baseRevision, partSize)
// Its parts are rows of their own ("recordingParts"), so that a part PUT writes one part.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesPendingRecording, accountID, upload, deviceID, sizes, expiresAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesPartAddress, uploadID, part, size)

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ReportAttachmentDeclared, kind, contentType, bytes, md5)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ReportRequest, clientID, text, build, appVersion, deviceModel,
                                                osVersion, wordsVersion, transcriptExpected, attachments)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ReportFix, build, version, notes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesReportAttachment, id, declared, ordinal, data, uploadDigest)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesReportMessage, id, clientID, byPerson, body, at)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesReportChange, status, byPerson, at)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesReport, id, accountID, clientID, number, request, createdAt,
                                                status, attachments, transcriptState, transcriptText, messages, history,
                                                changedAt, change, seenAt, fix)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RulesReportRead, accountID, attachmentID)

}  // namespace tallowmere

namespace tallowmere::service::stateRows {

namespace {

using Json = nlohmann::json;

// Every number a record holds is a whole one of 64 bits: nlohmann would read 1.5 as 1, and a float
// past the range of its field through a cast that is undefined. Walked without recursion, so that
// text nested however deep costs no stack.
void rowCodingCheckNumbers(const Json& document) {
  // The values still to look at, as pointers into the document, which stay good because it is not
  // changed meanwhile. The last one added is taken first: for {"a":[1,2.5]} the object gives the
  // array, the array gives 1 and 2.5, and 2.5 is taken and throws.
  std::vector<const Json*> open{&document};
  while (!open.empty()) {
    const Json& value = *open.back();
    open.pop_back();
    // nlohmann decides by how a number is written, so 1.0 and 1e3 are floats too and are refused.
    // So is a whole number too large for 64 bits, which it parses as a float.
    if (value.is_number_float()) throw std::invalid_argument("a number that is not a whole one");
    // nlohmann keeps a whole number without a minus sign as unsigned, up to twice the signed
    // range. 9223372036854775807 passes and 9223372036854775808 throws; read into a signed field,
    // the latter would turn negative.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw std::invalid_argument("a number out of range");
    if (value.is_structured())
      for (const auto& member : value) open.push_back(&member);
  }
}

// A row's text as JSON whose numbers fit its records; text that is not JSON is named by where it
// stops being JSON, never by what it holds (nlohmann's words quote the text).
Json rowCodingParse(const std::string& text) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& failed) {
    throw std::invalid_argument("not JSON (at byte " + std::to_string(failed.byte) + ")");
  }
  // Done before any record is read from the document, so the conversions above meet no float and
  // nothing beyond the signed 64-bit range.
  rowCodingCheckNumbers(document);
  return document;
}

// nlohmann's words without its "[json.exception.type_error.302] " in front.
std::string rowCodingWords(const Json::exception& failed) {
  // "[json.exception.type_error.302] type must be string, but is number" becomes "type must be
  // string, but is number": the 2 skips the bracket and the space. Words without that mark are
  // given whole. The view points into the exception, so the result is a copy that outlives it.
  const std::string_view words = failed.what();
  const auto end = words.find("] ");
  return std::string(end == std::string_view::npos ? words : words.substr(end + 2));
}

}  // namespace

// Compact text with the keys of each object in sorted order, since nlohmann's default object is a
// sorted map, so equal JSON values give equal text. Bodies inside the record are added to
// `bodiesListed` along the way. Failures are not translated here: a string that is not UTF-8
// leaves as nlohmann's own exception.
template <typename V>
std::string rowText(const V& record) {
  return Json(record).dump();
}

// Whether the text is not JSON, a field has the wrong type or a reader above refuses a value, the
// caller sees std::invalid_argument. `receiptOf` builds on this and takes any such failure as no
// receipt. A record that holds bodies needs a body reader set while this runs, since they are
// fetched during the conversion.
template <typename V>
V rowRecord(const std::string& text) {
  try {
    return rowCodingParse(text).get<V>();
  } catch (const Json::exception& failed) {
    throw std::invalid_argument(rowCodingWords(failed));
  }
}

// Goes as far as the parsing and the numbers and builds no record, so no body is fetched. Passing
// it does not mean that the text fits a record: {} passes, and so does a field of the wrong type.
void checkRowText(const std::string& text) {
  try {
    (void)rowCodingParse(text);
  } catch (const Json::exception& failed) {
    throw std::invalid_argument(rowCodingWords(failed));
  }
}

// Every record a table keeps, and the values of the lists and numbers kept as rows.
#define TALLOWMERE_ROW_CODED(V)              \
  template std::string rowText<V>(const V&); \
  template V rowRecord<V>(const std::string&);
// `rowText` and `rowRecord` are defined in this .cpp, so other files can link just the types
// instantiated here; a type without its line compiles there and then fails to link. A type that
// appears merely inside other records, such as `KeyCopy`, needs a field list but no line here.
TALLOWMERE_ROW_CODED(RulesAccount)
TALLOWMERE_ROW_CODED(RulesChallenge)
TALLOWMERE_ROW_CODED(RulesSession)
TALLOWMERE_ROW_CODED(RulesRecoveryToken)
TALLOWMERE_ROW_CODED(std::vector<RulesMoment>)
TALLOWMERE_ROW_CODED(RulesFailures)
TALLOWMERE_ROW_CODED(RulesWrongCodes)
TALLOWMERE_ROW_CODED(RulesDevice)
TALLOWMERE_ROW_CODED(RulesDeviceFacts)
TALLOWMERE_ROW_CODED(RulesApproval)
TALLOWMERE_ROW_CODED(RulesNotice)
TALLOWMERE_ROW_CODED(RulesHandover)
TALLOWMERE_ROW_CODED(marlowgate::JSONObject)
TALLOWMERE_ROW_CODED(CrashReport)
TALLOWMERE_ROW_CODED(RulesStored)
TALLOWMERE_ROW_CODED(RulesShare)
TALLOWMERE_ROW_CODED(SharedBytes)
TALLOWMERE_ROW_CODED(RulesAgreement)
TALLOWMERE_ROW_CODED(RulesPartners)
TALLOWMERE_ROW_CODED(RulesPendingUpload)
TALLOWMERE_ROW_CODED(RulesPendingRecording)
TALLOWMERE_ROW_CODED(RulesPartAddress)
TALLOWMERE_ROW_CODED(RulesCommittedUpload)
TALLOWMERE_ROW_CODED(RulesReport)
TALLOWMERE_ROW_CODED(RulesReportRead)
TALLOWMERE_ROW_CODED(std::optional<base::UUID>)
TALLOWMERE_ROW_CODED(std::int64_t)
TALLOWMERE_ROW_CODED(bool)
#undef TALLOWMERE_ROW_CODED

}  // namespace tallowmere::service::stateRows
