// The one file of the service that codes with nlohmann-json: a record's fields are listed once
// (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT), so that its row is written and read from the
// same list, and a field added later reads as its default from rows written before it.
#include "service/Store/StateRows.hpp"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "base/Base64.hpp"
#include "base/EnumText.hpp"
#include "base/Hex.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "service/Store/BodyFolder.hpp"

namespace tallowmere::service::stateRows {
namespace {
// While rows are written: where the bodies they name go. While rows are read: how a body is found,
// and the digests named so far.
thread_local std::vector<ServiceBody>* stateRowsBodiesOut = nullptr;
thread_local const BodyReader* stateRowsBodyReader = nullptr;
// The digests named so far, each as its 32 bytes (a set of their texts costs four times that):
// made into `Loaded::bodies` once the rows' texts are gone.
using NamedDigests = std::vector<std::array<std::uint8_t, 32>>;
thread_local NamedDigests* stateRowsBodiesNamed = nullptr;
// SHA-256 fetched once: a digest through EVP_sha256() looks its implementation up each time.
const EVP_MD* stateRowsSHA256() {
  static const EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return sha256 ? sha256 : EVP_sha256();
}
}  // namespace
}  // namespace tallowmere::service::stateRows

namespace nlohmann {

template <>
struct adl_serializer<base::UUID> {
  static void to_json(json& j, const base::UUID& id) { j = id.text(); }
  static void from_json(const json& j, base::UUID& id) {
    auto read = base::UUID::fromText(j.get<std::string>());
    if (!read) throw std::invalid_argument("not a UUID");
    id = *read;
  }
};

template <>
struct adl_serializer<base::Bytes> {
  static void to_json(json& j, const base::Bytes& bytes) { j = base::base64::encode(bytes); }
  static void from_json(const json& j, base::Bytes& bytes) {
    auto read = base::base64::decode(j.get<std::string>());
    if (!read) throw std::invalid_argument("not base64");
    bytes = std::move(*read);
  }
};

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

template <>
struct adl_serializer<std::chrono::system_clock::time_point> {
  using Moment = std::chrono::system_clock::time_point;
  static void to_json(json& j, const Moment& moment) { j = std::int64_t(moment.time_since_epoch().count()); }
  static void from_json(const json& j, Moment& moment) { moment = Moment(Moment::duration(j.get<std::int64_t>())); }
};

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
  static std::string named(const tallowmere::SharedBytes& bytes) {
    using namespace tallowmere::service::stateRows;
    std::string digest = keptDigestOf(bytes);
    if (stateRowsBodiesOut) stateRowsBodiesOut->push_back({digest, bytes});
    return digest;
  }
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
  static tallowmere::SharedBytes read(const std::string& digest) {
    using namespace tallowmere::service::stateRows;
    if (!tallowmere::service::isBodyDigest(digest)) throw std::invalid_argument("a body name that is not a digest");
    if (stateRowsBodiesNamed) (void)base::hex::decode(digest, stateRowsBodiesNamed->emplace_back());
    if (!stateRowsBodyReader) throw std::invalid_argument("body missing: " + digest);
    auto read = (*stateRowsBodyReader)(digest);
    if (!read) throw std::invalid_argument(read.error());
    return std::move(*read);
  }
  static void from_json(const json& j, tallowmere::SharedBytes& bytes) {
    if (j.contains("bodies")) {
      std::vector<tallowmere::SharedBytes> pieces;
      for (const auto& name : j.at("bodies")) pieces.push_back(read(name.get<std::string>()));
      bytes = tallowmere::SharedBytes::joined(pieces);
    } else {
      bytes = read(j.at("body").get<std::string>());
    }
    const auto size = j.at("size").get<std::int64_t>();
    if (size < 0 || bytes.size() != static_cast<std::size_t>(size))
      throw std::invalid_argument("a body of another size than its row says");
  }
};

// Documents the program already codes (events, crash reports) are kept as their own JSON text.
template <>
struct adl_serializer<marlowgate::JSONObject> {
  static void to_json(json& j, const marlowgate::JSONObject& object) {
    j = marlowgate::JSONValue(object).print(marlowgate::JSONStyle::compact).value_or("{}");
  }
  static void from_json(const json& j, marlowgate::JSONObject& object) {
    auto parsed = marlowgate::JSONValue::parse(j.get<std::string>());
    if (!parsed || !parsed->object()) throw std::invalid_argument("not a JSON object");
    object = *parsed->object();
  }
};

template <>
struct adl_serializer<tallowmere::CrashReport> {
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
void stateRowsCaseTo(nlohmann::json& j, E value, const std::pair<E, const char*> (&cases)[N]) {
  for (const auto& [known, text] : cases)
    if (known == value) return void(j = text);
  throw std::invalid_argument("a case without its text");
}

template <typename E, std::size_t N>
void stateRowsCaseFrom(const nlohmann::json& j, E& value, const std::pair<E, const char*> (&cases)[N]) {
  const auto& text = j.get_ref<const std::string&>();
  for (const auto& [known, name] : cases)
    if (text == name) return void(value = known);
  throw std::invalid_argument("not a known case");
}

const std::pair<RulesShareState, const char*> stateRowsShareStates[] = {{RulesShareState::waiting, "waiting"},
                                                                        {RulesShareState::claimed, "claimed"},
                                                                        {RulesShareState::withdrawn, "withdrawn"}};
const std::pair<RulesAgreementState, const char*> stateRowsAgreementStates[] = {
    {RulesAgreementState::asked, "asked"},
    {RulesAgreementState::on, "on"},
    {RulesAgreementState::paused, "paused"},
    {RulesAgreementState::stopped, "stopped"}};

}  // namespace

inline void to_json(nlohmann::json& j, const RulesShareState& value) {
  stateRowsCaseTo(j, value, stateRowsShareStates);
}
inline void from_json(const nlohmann::json& j, RulesShareState& value) {
  stateRowsCaseFrom(j, value, stateRowsShareStates);
}
inline void to_json(nlohmann::json& j, const RulesAgreementState& value) {
  stateRowsCaseTo(j, value, stateRowsAgreementStates);
}
inline void from_json(const nlohmann::json& j, RulesAgreementState& value) {
  stateRowsCaseFrom(j, value, stateRowsAgreementStates);
}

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

// Keys as row keys: texts as they are, ids as their text, numbers in decimal.
std::string stateRowsKey(const std::string& key) { return key; }
std::string stateRowsKey(const base::UUID& key) { return key.text(); }
std::string stateRowsKey(std::int64_t key) { return std::to_string(key); }

// A list's row key: a position in decimal, nothing before or after it.
std::int64_t stateRowsPosition(std::string_view text) {
  std::int64_t position = -1;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), position);
  if (failed != std::errc() || end != text.data() + text.size() || position < 0 || text.starts_with('+'))
    throw std::invalid_argument("key is not a position");
  return position;
}

template <typename K>
K stateRowsKeyFrom(const std::string& text) {
  if constexpr (std::is_same_v<K, std::string>) {
    return text;
  } else if constexpr (std::is_same_v<K, base::UUID>) {
    auto read = base::UUID::fromText(text);
    if (!read) throw std::invalid_argument("key is not a UUID");
    return *read;
  } else {
    return stateRowsPosition(text);
  }
}

template <typename V>
std::string stateRowsValue(const V& value) {
  return Json(value).dump();
}

// The written and removed rows of one table that goes from `before` to `after` (both sorted maps).
template <typename Map>
void stateRowsDiff(const std::string& table, const Map& before, const Map& after, ServiceChange& out,
                   const std::string& prefix = {}) {
  auto old = before.begin();
  for (const auto& [key, value] : after) {
    while (old != before.end() && old->first < key)
      out.removed.push_back({table, prefix + stateRowsKey((old++)->first)});
    const bool same = old != before.end() && !(key < old->first) && old->second == value;
    if (old != before.end() && !(key < old->first)) ++old;
    if (!same) out.written.push_back({table, prefix + stateRowsKey(key), stateRowsValue(value)});
  }
  for (; old != before.end(); ++old) out.removed.push_back({table, prefix + stateRowsKey(old->first)});
}

template <typename K>
std::map<K, bool> stateRowsSetAsMap(const std::set<K>& set) {
  std::map<K, bool> map;
  for (const auto& key : set) map.emplace(key, true);
  return map;
}

template <typename V>
std::map<std::int64_t, V> stateRowsListAsMap(const std::vector<V>& list) {
  std::map<std::int64_t, V> map;
  for (std::size_t i = 0; i < list.size(); ++i) map.emplace(std::int64_t(i), list[i]);
  return map;
}

// What is kept of the tables, each table as a map from key to record.
struct StateRowsScalars {
  std::optional<base::UUID> approvedBy;
  std::int64_t reportNumber = 1000;
  bool operator==(const StateRowsScalars&) const = default;
};

std::map<std::string, Json> stateRowsScalarMap(const Tables& tables) {
  return {{"approvedBy", Json(tables.tables.approvedBy)},
          {"reportNumber", Json(tables.reports.reportNumber)},
          {"transcriptionMonthEnds", Json(tables.reports.transcriptionMonthEnds)}};
}

using Parts = std::map<std::string, SharedBytes>;
Parts stateRowsParts(const RulesDataTables& data) {
  Parts parts;
  for (const auto& [uploadID, pending] : data.pendingRecordings)
    for (const auto& [number, bytes] : pending.parts)
      parts.emplace(uploadID.text() + "/" + std::to_string(number), bytes);
  return parts;
}

std::map<base::UUID, RulesPendingRecording> stateRowsRecordingsWithoutParts(const RulesDataTables& data) {
  std::map<base::UUID, RulesPendingRecording> recordings;
  for (const auto& [uploadID, pending] : data.pendingRecordings) {
    auto kept = pending;
    kept.parts.clear();
    recordings.emplace(uploadID, std::move(kept));
  }
  return recordings;
}

void stateRowsObjects(const Tables& before, const Tables& after, ServiceChange& out) {
  static const std::map<std::string, RulesStored> none;
  std::set<base::UUID> accounts;
  for (const auto& [account, _] : before.data.objects) accounts.insert(account);
  for (const auto& [account, _] : after.data.objects) accounts.insert(account);
  for (const auto& account : accounts) {
    auto was = before.data.objects.find(account);
    auto is = after.data.objects.find(account);
    stateRowsDiff("objects", was == before.data.objects.end() ? none : was->second,
                  is == after.data.objects.end() ? none : is->second, out, account.text() + "/");
  }
}

// Every number a record holds is a whole one of 64 bits: nlohmann would read 1.5 as 1, and a float
// past the range of its field through a cast that is undefined. Walked without recursion, so that
// text nested however deep costs no stack.
void stateRowsCheckNumbers(const Json& document) {
  std::vector<const Json*> open{&document};
  while (!open.empty()) {
    const Json& value = *open.back();
    open.pop_back();
    if (value.is_number_float()) throw std::invalid_argument("a number that is not a whole one");
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw std::invalid_argument("a number out of range");
    if (value.is_structured())
      for (const auto& member : value) open.push_back(&member);
  }
}

// A row's text as JSON whose numbers fit its records; text that is not JSON is named by where it
// stops being JSON, never by what it holds (nlohmann's words quote the text).
Json stateRowsParse(const std::string& text) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& failed) {
    throw std::invalid_argument("not JSON (at byte " + std::to_string(failed.byte) + ")");
  }
  stateRowsCheckNumbers(document);
  return document;
}

// A row's value into its place in the tables.
template <typename Map>
void stateRowsPut(Map& map, const ServiceRow& row) {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  auto key = stateRowsKeyFrom<K>(row.key);
  map.insert_or_assign(std::move(key), stateRowsParse(row.value).get<V>());
}

template <typename V>
void stateRowsAppend(std::map<std::int64_t, V>& list, const ServiceRow& row) {
  const auto position = stateRowsPosition(row.key);
  list.insert_or_assign(position, stateRowsParse(row.value).get<V>());
}

// A count the rules go on adding to (a revision, a report's number, seconds used): never negative,
// and far enough below the largest number that adding to it cannot overflow.
std::int64_t stateRowsCheckCount(std::int64_t count) {
  if (count < 0 || count > (std::int64_t(1) << 62)) throw std::invalid_argument("a count out of range");
  return count;
}

template <typename Map>
void stateRowsPutCount(Map& map, const ServiceRow& row) {
  auto key = stateRowsKeyFrom<typename Map::key_type>(row.key);
  map.insert_or_assign(std::move(key), stateRowsCheckCount(stateRowsParse(row.value).get<std::int64_t>()));
}

// A part's key, "<upload id>/<part number from 1>".
void stateRowsCheckPartKey(const std::string& key) {
  const auto slash = key.find('/');
  if (slash == std::string::npos || !base::UUID::fromText(std::string_view(key).substr(0, slash)))
    throw std::invalid_argument("key is not an upload id and a part number");
  if (stateRowsPosition(std::string_view(key).substr(slash + 1)) < 1)
    throw std::invalid_argument("key is not an upload id and a part number");
}

template <typename V>
std::vector<V> stateRowsListOf(std::map<std::int64_t, V> map) {
  std::vector<V> list;
  for (auto& [_, value] : map) list.push_back(std::move(value));
  return list;
}

void stateRowsRead(Tables& t, const ServiceRow& row, Parts& parts, std::map<std::int64_t, RulesNotice>& notices,
                   std::map<std::int64_t, marlowgate::JSONObject>& events,
                   std::map<std::int64_t, CrashReport>& crashes) {
  auto& a = t.tables;
  auto& d = t.data;
  auto& r = t.reports;
  const auto& name = row.table;
  if (name == "accounts") return stateRowsPut(a.accounts, row);
  if (name == "challenges") return stateRowsPut(a.challenges, row);
  if (name == "sessions") return stateRowsPut(a.sessions, row);
  if (name == "recoveryTokens") return stateRowsPut(a.recoveryTokens, row);
  if (name == "codesSent") return stateRowsPut(a.codesSent, row);
  if (name == "failures") return stateRowsPut(a.failures, row);
  if (name == "wrongCodes") return stateRowsPut(a.wrongCodes, row);
  if (name == "devices") return stateRowsPut(a.devices, row);
  if (name == "deviceFacts") return stateRowsPut(a.deviceFacts, row);
  if (name == "disabledAccounts") return void(a.disabledAccounts.insert(stateRowsKeyFrom<base::UUID>(row.key)));
  if (name == "deletedAccounts") return void(a.deletedAccounts.insert(stateRowsKeyFrom<base::UUID>(row.key)));
  if (name == "approvals") return stateRowsPut(a.approvals, row);
  if (name == "notices") return stateRowsAppend(notices, row);
  if (name == "madeHandovers") return stateRowsPut(a.madeHandovers, row);
  if (name == "storedEvents") return stateRowsAppend(events, row);
  if (name == "storedCrashReports") return stateRowsAppend(crashes, row);
  if (name == "objects") {
    const auto slash = row.key.find('/');
    if (slash == std::string::npos) throw std::invalid_argument("object key without its account");
    const auto account = stateRowsKeyFrom<base::UUID>(row.key.substr(0, slash));
    auto stored = stateRowsParse(row.value).get<RulesStored>();
    d.objects[account].insert_or_assign(row.key.substr(slash + 1), std::move(stored));
    return;
  }
  if (name == "lastRevision") return stateRowsPutCount(d.lastRevision, row);
  if (name == "sharesByID") return stateRowsPut(d.sharesByID, row);
  if (name == "shareParts") return stateRowsPut(d.shareParts, row);
  if (name == "agreementsByPair") return stateRowsPut(d.agreementsByPair, row);
  if (name == "partnersByAccount") return stateRowsPut(d.partnersByAccount, row);
  if (name == "pendingUploads") return stateRowsPut(d.pendingUploads, row);
  if (name == "staged") return stateRowsPut(d.staged, row);
  if (name == "pendingRecordings") return stateRowsPut(d.pendingRecordings, row);
  if (name == "recordingParts") {
    stateRowsCheckPartKey(row.key);
    return stateRowsPut(parts, row);
  }
  if (name == "partAddressesSigned") return stateRowsPut(d.partAddressesSigned, row);
  if (name == "committedUploads") return stateRowsPut(d.committedUploads, row);
  if (name == "reportsByID") return stateRowsPut(r.reportsByID, row);
  if (name == "reportUploads") return stateRowsPut(r.reportUploads, row);
  if (name == "reportReads") return stateRowsPut(r.reportReads, row);
  if (name == "reportEmailsByAccount") return stateRowsPut(r.reportEmailsByAccount, row);
  if (name == "transcriptionSecondsUsed") return stateRowsPutCount(r.transcriptionSecondsUsed, row);
  if (name == "scalars") {
    const auto value = stateRowsParse(row.value);
    if (row.key == "approvedBy") a.approvedBy = value.get<std::optional<base::UUID>>();
    if (row.key == "reportNumber") r.reportNumber = stateRowsCheckCount(value.get<std::int64_t>());
    if (row.key == "transcriptionMonthEnds") r.transcriptionMonthEnds = value.get<std::int64_t>();
    return;
  }
  throw std::invalid_argument("a table this service does not know");
}

// Each part row back into its upload (its key was checked as it was read); a part of an upload
// that is gone is left out.
void stateRowsJoinParts(RulesDataTables& data, const Parts& parts) {
  for (const auto& [key, bytes] : parts) {
    const auto slash = key.find('/');
    const auto upload = base::UUID::fromText(std::string_view(key).substr(0, slash));
    if (slash == std::string::npos || !upload) continue;
    auto pending = data.pendingRecordings.find(*upload);
    if (pending == data.pendingRecordings.end()) continue;
    pending->second.parts.insert_or_assign(stateRowsPosition(std::string_view(key).substr(slash + 1)), bytes);
  }
}

// The tables whose keys are secrets: whoever reads one can act with it.
bool stateRowsSecretKeys(const std::string& table) {
  return table == "sessions" || table == "recoveryTokens" || table == "madeHandovers" ||
         table == "partAddressesSigned" || table == "reportReads";
}

// Text for a log line: printable ASCII as it is, any other byte as \xNN, cut after 120 bytes.
std::string stateRowsPrintable(std::string_view text) {
  constexpr std::size_t most = 120;
  std::string printed;
  for (const unsigned char c : text.substr(0, most)) {
    if (c >= 0x20 && c < 0x7f) {
      printed += static_cast<char>(c);
    } else {
      constexpr char digits[] = "0123456789abcdef";
      printed += {'\\', 'x', digits[c >> 4], digits[c & 15]};
    }
  }
  if (text.size() > most) printed += "...";
  return printed;
}

// Every run of 64 lower-case hex digits in the text: the bodies a row may name, read or not.
void stateRowsNamedDigests(const std::string& text, std::set<std::string>& named) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  for (std::size_t i = 0; i < text.size();) {
    if (!hex(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && hex(text[end])) ++end;
    if (end - i == 64) named.insert(text.substr(i, 64));
    i = end;
  }
}

// A text member of a set-aside row, as it is, or in base64 when it is not UTF-8 (which JSON holds only).
void stateRowsSetAsideText(Json& record, const std::string& name, const std::string& text) {
  try {
    (void)Json(text).dump();
    record[name] = text;
  } catch (const Json::type_error&) {
    record[name + "Base64"] = base::base64::encode(base::bytesOf(text));
  }
}

}  // namespace

std::string digestOf(const SharedBytes& bytes) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), stateRowsSHA256(), nullptr) != 1)
    throw std::runtime_error("no SHA-256");
  // From the bytes' own buffers, so that a body of many pieces is never copied.
  bytes.visit([&](base::ByteView piece) { return EVP_DigestUpdate(context.get(), piece.data(), piece.size()) == 1; });
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  return base::hex::encode(base::ByteView(digest, length));
}

std::string keptDigestOf(const SharedBytes& bytes) {
  // The store names each body file by its digest when it writes it, or checks it at start.
  if (const auto file = bytes.keptPlace()) {
    const auto name = std::filesystem::path(*file).filename().string();
    if (name.size() == 64 &&
        std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
      return name;
  }
  return digestOf(bytes);
}

ServiceChange changes(const Tables& before, const Tables& after) {
  ServiceChange out;
  stateRowsBodiesOut = &out.bodies;
  const auto& a0 = before.tables;
  const auto& a1 = after.tables;
  stateRowsDiff("accounts", a0.accounts, a1.accounts, out);
  stateRowsDiff("challenges", a0.challenges, a1.challenges, out);
  stateRowsDiff("sessions", a0.sessions, a1.sessions, out);
  stateRowsDiff("recoveryTokens", a0.recoveryTokens, a1.recoveryTokens, out);
  stateRowsDiff("codesSent", a0.codesSent, a1.codesSent, out);
  stateRowsDiff("failures", a0.failures, a1.failures, out);
  stateRowsDiff("wrongCodes", a0.wrongCodes, a1.wrongCodes, out);
  stateRowsDiff("devices", a0.devices, a1.devices, out);
  stateRowsDiff("deviceFacts", a0.deviceFacts, a1.deviceFacts, out);
  stateRowsDiff("disabledAccounts", stateRowsSetAsMap(a0.disabledAccounts.keys()),
                stateRowsSetAsMap(a1.disabledAccounts.keys()), out);
  stateRowsDiff("deletedAccounts", stateRowsSetAsMap(a0.deletedAccounts.keys()),
                stateRowsSetAsMap(a1.deletedAccounts.keys()), out);
  stateRowsDiff("approvals", a0.approvals, a1.approvals, out);
  stateRowsDiff("notices", stateRowsListAsMap(a0.notices), stateRowsListAsMap(a1.notices), out);
  stateRowsDiff("madeHandovers", a0.madeHandovers, a1.madeHandovers, out);
  stateRowsDiff("storedEvents", stateRowsListAsMap(a0.storedEvents), stateRowsListAsMap(a1.storedEvents), out);
  stateRowsDiff("storedCrashReports", stateRowsListAsMap(a0.storedCrashReports),
                stateRowsListAsMap(a1.storedCrashReports), out);
  const auto& d0 = before.data;
  const auto& d1 = after.data;
  stateRowsObjects(before, after, out);
  stateRowsDiff("lastRevision", d0.lastRevision, d1.lastRevision, out);
  stateRowsDiff("sharesByID", d0.sharesByID, d1.sharesByID, out);
  stateRowsDiff("shareParts", d0.shareParts, d1.shareParts, out);
  stateRowsDiff("agreementsByPair", d0.agreementsByPair, d1.agreementsByPair, out);
  stateRowsDiff("partnersByAccount", d0.partnersByAccount, d1.partnersByAccount, out);
  stateRowsDiff("pendingUploads", d0.pendingUploads, d1.pendingUploads, out);
  stateRowsDiff("staged", d0.staged, d1.staged, out);
  stateRowsDiff("pendingRecordings", stateRowsRecordingsWithoutParts(d0), stateRowsRecordingsWithoutParts(d1), out);
  stateRowsDiff("recordingParts", stateRowsParts(d0), stateRowsParts(d1), out);
  stateRowsDiff("partAddressesSigned", d0.partAddressesSigned, d1.partAddressesSigned, out);
  stateRowsDiff("committedUploads", d0.committedUploads, d1.committedUploads, out);
  const auto& r0 = before.reports;
  const auto& r1 = after.reports;
  stateRowsDiff("reportsByID", r0.reportsByID, r1.reportsByID, out);
  stateRowsDiff("reportUploads", r0.reportUploads, r1.reportUploads, out);
  stateRowsDiff("reportReads", r0.reportReads, r1.reportReads, out);
  stateRowsDiff("reportEmailsByAccount", r0.reportEmailsByAccount, r1.reportEmailsByAccount, out);
  stateRowsDiff("transcriptionSecondsUsed", r0.transcriptionSecondsUsed, r1.transcriptionSecondsUsed, out);
  stateRowsDiff("scalars", stateRowsScalarMap(before), stateRowsScalarMap(after), out);
  stateRowsBodiesOut = nullptr;
  // A body named twice (the same bytes in two rows) is written once.
  std::sort(out.bodies.begin(), out.bodies.end(), [](const auto& x, const auto& y) { return x.digest < y.digest; });
  out.bodies.erase(std::unique(out.bodies.begin(), out.bodies.end(),
                               [](const auto& x, const auto& y) { return x.digest == y.digest; }),
                   out.bodies.end());
  return out;
}

KeptRows::KeptRows(const std::vector<ServiceRow>& rows) {
  // A number at its first value has no row (the tables read it as that value without one).
  for (const auto& [name, value] : stateRowsScalarMap(Tables{}))
    texts_["scalars"].emplace(name, TakenRows::markOf(stateRowsValue(value)));
  for (const auto& row : rows)
    if (row.table != receiptsTable) texts_[row.table].insert_or_assign(row.key, TakenRows::markOf(row.value));
  for (const char* list : {"notices", "storedEvents", "storedCrashReports"})
    if (const auto kept = texts_.find(list); kept != texts_.end()) listsTaken_[list] = kept->second.size();
}

TakenRows::TextMark TakenRows::markOf(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, stateRowsSHA256(), nullptr) != 1)
    throw std::runtime_error("no SHA-256");
  TextMark mark{};
  std::copy_n(digest, mark.size(), mark.begin());
  return mark;
}

void TakenRows::code() {
  for (auto& row : rows_) {
    if (row.coded) continue;
    row.coded = true;
    row.gone = !row.record;
    if (row.gone) continue;
    // The bodies a row names are listed as its text is made.
    stateRowsBodiesOut = &row.bodies;
    row.text = row.record();
    stateRowsBodiesOut = nullptr;
    row.record = nullptr;
    row.mark = markOf(row.text);
  }
}

KeptRows::~KeptRows() = default;

void TakenRows::take(const std::string& table, std::string key, std::function<std::string()> record) {
  Row row;
  row.table = table;
  row.key = std::move(key);
  row.record = std::move(record);
  rows_.push_back(std::move(row));
}

void TakenRows::dropUnder(const std::string& table, std::string prefix) {
  Row row;
  row.table = table;
  row.key = std::move(prefix);
  row.everyUnderKey = true;
  rows_.push_back(std::move(row));
}

template <typename K, typename V>
void KeptRows::takeTable(TakenRows& out, const std::string& name, KeptTable<K, V>& table, const std::string& prefix,
                         bool whole) {
  auto touches = table.takeTouches();
  const auto take = [&](const K& key, const V* value) {
    out.take(name, prefix + stateRowsKey(key),
             value ? std::function<std::string()>([copy = *value] { return stateRowsValue(copy); }) : nullptr);
  };
  if (touches.everything || whole) {
    out.dropUnder(name, prefix);
    for (const auto& [key, value] : table) take(key, &value);
    return;
  }
  for (const auto& key : touches.keys) {
    const auto found = table.rows().find(key);
    take(key, found == table.rows().end() ? nullptr : &found->second);
  }
}

template <typename K>
void KeptRows::takeSet(TakenRows& out, const std::string& name, KeptSet<K>& set) {
  auto touches = set.takeTouches();
  const auto take = [&](const K& key) {
    out.take(name, stateRowsKey(key),
             set.contains(key) ? std::function<std::string()>([] { return stateRowsValue(true); }) : nullptr);
  };
  if (touches.everything) {
    out.dropUnder(name, {});
    for (const auto& key : set) take(key);
    return;
  }
  for (const auto& key : touches.keys) take(key);
}

// The lists only ever grow at their end: the rows past those the last take saw are new, and a
// list shorter than that has lost its last rows.
template <typename V>
void KeptRows::takeList(TakenRows& out, const std::string& name, const std::vector<V>& list) {
  auto& taken = listsTaken_[name];
  for (std::size_t i = taken; i < list.size(); ++i)
    out.take(name, stateRowsKey(std::int64_t(i)), [copy = list[i]] { return stateRowsValue(copy); });
  for (std::size_t i = list.size(); i < taken; ++i) out.take(name, stateRowsKey(std::int64_t(i)), nullptr);
  taken = list.size();
}

// Each account's objects note their own touches; an account's table is reached for a change only
// through the account's key, so only the accounts touched are looked into. When the accounts'
// table was made or cleared whole, every row kept goes and every account's rows are taken.
void KeptRows::takeObjects(TakenRows& out, RulesDataTables& data) {
  auto touches = data.objects.takeTouches();
  if (touches.everything) {
    out.dropUnder("objects", {});
    for (auto& [account, table] : data.objects.keeperRows())
      takeTable(out, "objects", table, account.text() + "/", true);
    return;
  }
  for (const auto& account : touches.keys) {
    const auto prefix = account.text() + "/";
    auto table = data.objects.keeperRows().find(account);
    if (table == data.objects.keeperRows().end()) {
      out.dropUnder("objects", prefix);
      continue;
    }
    takeTable(out, "objects", table->second, prefix);
  }
}

// An upload in parts is its row without the parts, and a row per part.
void KeptRows::takeRecordings(TakenRows& out, RulesDataTables& data) {
  auto touches = data.pendingRecordings.takeTouches();
  std::set<base::UUID> uploads = std::move(touches.keys);
  if (touches.everything) {
    out.dropUnder("pendingRecordings", {});
    out.dropUnder("recordingParts", {});
    for (const auto& [upload, _] : data.pendingRecordings) uploads.insert(upload);
  }
  for (const auto& upload : uploads) {
    const auto prefix = upload.text() + "/";
    out.dropUnder("recordingParts", prefix);
    const auto pending = data.pendingRecordings.rows().find(upload);
    if (pending == data.pendingRecordings.rows().end()) {
      out.take("pendingRecordings", upload.text(), nullptr);
      continue;
    }
    auto row = pending->second;
    row.parts.clear();
    out.take("pendingRecordings", upload.text(), [row = std::move(row)] { return stateRowsValue(row); });
    for (const auto& [number, bytes] : pending->second.parts)
      out.take("recordingParts", prefix + std::to_string(number), [bytes] { return stateRowsValue(bytes); });
  }
}

TakenRows KeptRows::takeTouched(RulesTables& a, RulesDataTables& d, RulesReportTables& r) {
  TakenRows out;
  takeTable(out, "accounts", a.accounts);
  takeTable(out, "challenges", a.challenges);
  takeTable(out, "sessions", a.sessions);
  takeTable(out, "recoveryTokens", a.recoveryTokens);
  takeTable(out, "codesSent", a.codesSent);
  takeTable(out, "failures", a.failures);
  takeTable(out, "wrongCodes", a.wrongCodes);
  takeTable(out, "devices", a.devices);
  takeTable(out, "deviceFacts", a.deviceFacts);
  takeSet(out, "disabledAccounts", a.disabledAccounts);
  takeSet(out, "deletedAccounts", a.deletedAccounts);
  takeTable(out, "approvals", a.approvals);
  takeList(out, "notices", a.notices);
  takeTable(out, "madeHandovers", a.madeHandovers);
  takeList(out, "storedEvents", a.storedEvents);
  takeList(out, "storedCrashReports", a.storedCrashReports);
  takeObjects(out, d);
  takeTable(out, "lastRevision", d.lastRevision);
  takeTable(out, "sharesByID", d.sharesByID);
  takeTable(out, "shareParts", d.shareParts);
  takeTable(out, "agreementsByPair", d.agreementsByPair);
  takeTable(out, "partnersByAccount", d.partnersByAccount);
  takeTable(out, "pendingUploads", d.pendingUploads);
  takeTable(out, "staged", d.staged);
  takeRecordings(out, d);
  takeTable(out, "partAddressesSigned", d.partAddressesSigned);
  takeTable(out, "committedUploads", d.committedUploads);
  takeTable(out, "reportsByID", r.reportsByID);
  takeTable(out, "reportUploads", r.reportUploads);
  takeTable(out, "reportReads", r.reportReads);
  takeTable(out, "reportEmailsByAccount", r.reportEmailsByAccount);
  takeTable(out, "transcriptionSecondsUsed", r.transcriptionSecondsUsed);
  // Three numbers: taken every time, written only when they moved.
  out.take("scalars", "approvedBy", [value = a.approvedBy] { return Json(value).dump(); });
  out.take("scalars", "reportNumber", [value = r.reportNumber] { return Json(value).dump(); });
  out.take("scalars", "transcriptionMonthEnds", [value = r.transcriptionMonthEnds] { return Json(value).dump(); });
  return out;
}

void KeptRows::forgetTouched(RulesTables& a, RulesDataTables& d, RulesReportTables& r) {
  for (auto* table : {&a.disabledAccounts, &a.deletedAccounts}) table->takeTouches();
  a.accounts.takeTouches();
  a.challenges.takeTouches();
  a.sessions.takeTouches();
  a.recoveryTokens.takeTouches();
  a.codesSent.takeTouches();
  a.failures.takeTouches();
  a.wrongCodes.takeTouches();
  a.devices.takeTouches();
  a.deviceFacts.takeTouches();
  a.approvals.takeTouches();
  a.madeHandovers.takeTouches();
  d.objects.takeTouches();
  for (auto& [_, table] : d.objects.keeperRows()) table.takeTouches();
  d.lastRevision.takeTouches();
  d.sharesByID.takeTouches();
  d.shareParts.takeTouches();
  d.agreementsByPair.takeTouches();
  d.partnersByAccount.takeTouches();
  d.pendingUploads.takeTouches();
  d.staged.takeTouches();
  d.pendingRecordings.takeTouches();
  d.partAddressesSigned.takeTouches();
  d.committedUploads.takeTouches();
  r.reportsByID.takeTouches();
  r.reportUploads.takeTouches();
  r.reportReads.takeTouches();
  r.reportEmailsByAccount.takeTouches();
  r.transcriptionSecondsUsed.takeTouches();
}

KeptRows::Pending KeptRows::goneRow() {
  Pending gone;
  gone.gone = true;
  return gone;
}

// A row kept by the store, or written by a change still waiting, under the prefix is gone.
void KeptRows::removeUnder(const std::string& table, const std::string& prefix) {
  if (const auto rows = texts_.find(table); rows != texts_.end())
    for (auto row = rows->second.lower_bound(prefix); row != rows->second.end() && row->first.starts_with(prefix);
         ++row)
      pending_.insert_or_assign(std::pair(table, row->first), goneRow());
  for (auto row = pending_.lower_bound(std::pair(table, prefix));
       row != pending_.end() && row->first.first == table && row->first.second.starts_with(prefix); ++row)
    row->second = goneRow();
}

void KeptRows::add(TakenRows taken) {
  taken.code();
  for (auto& row : taken.rows_) {
    if (row.everyUnderKey) {
      removeUnder(row.table, row.key);
      continue;
    }
    pending_.insert_or_assign(std::pair(std::move(row.table), std::move(row.key)),
                              Pending{row.gone, std::move(row.text), row.mark, std::move(row.bodies)});
  }
}

ServiceChange KeptRows::change() {
  ServiceChange out;
  for (const auto& [place, row] : pending_) {
    const auto& [table, key] = place;
    const TextMark* was = nullptr;
    if (const auto rows = texts_.find(table); rows != texts_.end())
      if (const auto kept = rows->second.find(key); kept != rows->second.end()) was = &kept->second;
    if (row.gone) {
      if (was) out.removed.push_back({table, key});
      continue;
    }
    if (was && *was == row.mark) continue;
    out.written.push_back({table, key, row.text});
    // The bodies a row names go with it only when the row is written.
    out.bodies.insert(out.bodies.end(), row.bodies.begin(), row.bodies.end());
  }
  std::sort(out.bodies.begin(), out.bodies.end(), [](const auto& x, const auto& y) { return x.digest < y.digest; });
  out.bodies.erase(std::unique(out.bodies.begin(), out.bodies.end(),
                               [](const auto& x, const auto& y) { return x.digest == y.digest; }),
                   out.bodies.end());
  return out;
}

void KeptRows::kept(const ServiceChange& committed) {
  for (const auto& row : committed.written) {
    if (row.table == receiptsTable) continue;
    // The mark made when the row was coded, unless the change gained the row after.
    const auto added = pending_.find(std::pair(row.table, row.key));
    const bool same = added != pending_.end() && !added->second.gone && added->second.text == row.value;
    texts_[row.table].insert_or_assign(row.key, same ? added->second.mark : TakenRows::markOf(row.value));
  }
  for (const auto& place : committed.removed)
    if (auto rows = texts_.find(place.table); rows != texts_.end()) rows->second.erase(place.key);
  pending_.clear();
}

std::string receiptKey(const base::UUID& uploadID) { return stateRowsKey(uploadID); }

std::optional<RulesCommittedUpload> receiptOf(const std::string& value) {
  try {
    return stateRowsParse(value).get<RulesCommittedUpload>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string placeText(const std::string& table, const std::string& key) {
  if (!stateRowsSecretKeys(table)) return stateRowsPrintable(table) + " " + stateRowsPrintable(key);
  return table + " sha256:" + digestOf(SharedBytes(base::bytesOf(key))).substr(0, 12);
}

ServiceChange setAside(const std::vector<DamagedRow>& damaged) {
  ServiceChange change;
  for (const auto& [row, reason] : damaged) {
    Json record = Json::object();
    stateRowsSetAsideText(record, "table", row.table);
    stateRowsSetAsideText(record, "reason", reason);
    stateRowsSetAsideText(record, "key", row.key);
    stateRowsSetAsideText(record, "value", row.value);
    // Named apart too, so that a value kept in base64 keeps its bodies as well.
    std::set<std::string> named;
    stateRowsNamedDigests(row.value, named);
    record["bodies"] = named;
    // A key of its own, so that a row damaged again after it was mended never replaces its first copy.
    change.written.push_back({"setAside", base::UUID::random().text(), record.dump()});
    change.removed.push_back({row.table, row.key});
  }
  return change;
}

namespace {

// Reads the rows into the tables one by one; `readRow(row)` reads one (false: damaged, with why).
template <typename Rows>
Loaded stateRowsLoad(Rows& rows, const BodyReader& body, bool letTextsGo, NamedDigests& named) {
  Loaded loaded;
  Parts parts;
  std::map<std::int64_t, RulesNotice> notices;
  std::map<std::int64_t, marlowgate::JSONObject> events;
  std::map<std::int64_t, CrashReport> crashes;
  stateRowsBodyReader = &body;
  stateRowsBodiesNamed = &named;
  for (auto& row : rows) {
    // A row set aside is no record; its bodies stay for whoever mends it.
    if (row.table == "setAside") {
      stateRowsNamedDigests(row.value, loaded.bodies);
      continue;
    }
    std::string reason;
    try {
      stateRowsRead(loaded.tables, row, parts, notices, events, crashes);
      if constexpr (!std::is_const_v<Rows>)
        if (letTextsGo) ServiceRow().value.swap(row.value);
      continue;
    } catch (const Json::exception& failed) {
      // nlohmann's words without its "[json.exception.type_error.302] " in front.
      const std::string_view words = failed.what();
      const auto end = words.find("] ");
      reason = std::string(end == std::string_view::npos ? words : words.substr(end + 2));
    } catch (const std::exception& failed) {
      reason = failed.what();
    } catch (...) {
      reason = "does not read";
    }
    stateRowsNamedDigests(row.value, loaded.bodies);
    loaded.damaged.push_back({row, std::move(reason)});
  }
  stateRowsBodyReader = nullptr;
  stateRowsBodiesNamed = nullptr;
  stateRowsJoinParts(loaded.tables.data, parts);
  loaded.tables.tables.notices = stateRowsListOf(std::move(notices));
  loaded.tables.tables.storedEvents = stateRowsListOf(std::move(events));
  loaded.tables.tables.storedCrashReports = stateRowsListOf(std::move(crashes));
  return loaded;
}

// The digests named, as texts among those the set-aside and damaged rows named.
void stateRowsNameBodies(Loaded& loaded, NamedDigests named) {
  std::ranges::sort(named);
  named.erase(std::unique(named.begin(), named.end()), named.end());
  for (const auto& digest : named)
    loaded.bodies.insert(base::hex::encode(base::ByteView(digest.data(), digest.size())));
}

}  // namespace

Loaded tables(const std::vector<ServiceRow>& rows, const BodyReader& body) {
  NamedDigests named;
  auto loaded = stateRowsLoad(rows, body, false, named);
  stateRowsNameBodies(loaded, std::move(named));
  return loaded;
}

Loaded tables(std::vector<ServiceRow>&& rows, const BodyReader& body) {
  NamedDigests named;
  auto loaded = stateRowsLoad(rows, body, true, named);
  std::vector<ServiceRow>().swap(rows);
  stateRowsNameBodies(loaded, std::move(named));
  return loaded;
}

namespace {

// The tables whose keys are bearer tokens, kept as their digests.
bool stateRowsKeyedByToken(const std::string& table) {
  return table == "sessions" || table == "recoveryTokens" || table == "madeHandovers" ||
         table == "partAddressesSigned" || table == "reportReads";
}

// Tokens are 43 characters of base64url (a recovery token longer, with dots): never 64 of hex.
bool stateRowsIsDigest(const std::string& key) {
  return key.size() == 64 &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A session row that holds its refresh token itself, as an older service wrote it: the token's digest
// in its place.
bool stateRowsDigestRefreshToken(std::string& value) {
  auto session = Json::parse(value, nullptr, false);
  if (!session.is_object() || !session.contains("refreshToken") || !session.at("refreshToken").is_string())
    return false;
  session["refreshDigest"] = tokenDigest(session.at("refreshToken").get<std::string>());
  session.erase("refreshToken");
  value = session.dump();
  return true;
}

}  // namespace

ServiceChange digestedTokens(std::vector<ServiceRow>& rows) {
  ServiceChange change;
  for (auto& row : rows) {
    if (!stateRowsKeyedByToken(row.table)) continue;
    const bool keyed = !stateRowsIsDigest(row.key);
    const bool refreshed = row.table == "sessions" && stateRowsDigestRefreshToken(row.value);
    if (!keyed && !refreshed) continue;
    if (keyed) {
      change.removed.push_back({row.table, row.key});
      row.key = tokenDigest(row.key);
    }
    change.written.push_back(row);
  }
  return change;
}

}  // namespace tallowmere::service::stateRows
