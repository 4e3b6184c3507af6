#include "core/Service/SharesWire.hpp"

#include <map>

#include "base/EnumText.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

namespace {

// A listed row's optional value: a string member, else none (missing, null, another type).
std::optional<std::string> sharesWireText(const JSONObject& row, std::string_view key) {
  auto found = row.find(key);
  if (found == row.end()) return std::nullopt;
  if (auto* text = found->second.string()) return *text;
  return std::nullopt;
}

std::optional<base::UUID> sharesWireID(const JSONObject& row, std::string_view key) {
  auto text = sharesWireText(row, key);
  return text ? id(*text) : std::nullopt;
}

std::optional<ShareMoment> sharesWireMoment(const JSONObject& row, std::string_view key) {
  auto text = sharesWireText(row, key);
  return text ? moment(*text) : std::nullopt;
}

std::optional<base::Bytes> sharesWireBytes(const JSONObject& row, std::string_view key) {
  auto text = sharesWireText(row, key);
  return text ? bytes(*text) : std::nullopt;
}

std::optional<ShareKind> sharesWireKind(const JSONObject& row) {
  auto text = sharesWireText(row, "kind");
  return text ? base::fromText<ShareKind>(*text) : std::nullopt;
}

// The other side's deletion: only with a seal that reads; the three facts beside it as sent.
std::optional<OtherDeletion> sharesWireOtherDeletion(const JSONObject& row) {
  auto seal = sharesWireBytes(row, "otherDeletionSeal");
  if (!seal) return std::nullopt;
  return OtherDeletion{std::move(*seal), sharesWireText(row, "otherDeletionKind"),
                       sharesWireText(row, "otherDeletionSealedAt"), sharesWireID(row, "otherDeletionBy")};
}

// A part to fetch: "name", "size" and an https "url"; none for anything else.
std::optional<SharePartAddress> sharesWirePart(const marlowgate::JSONValue& element) {
  if (!element.object()) return std::nullopt;
  Reader part(*element.object());
  auto name = part.text("name");
  auto size = part.integer("size");
  auto url = part.text("url");
  if (part.failed()) return std::nullopt;
  auto address = storageAddress(url);
  if (!address) return std::nullopt;
  return SharePartAddress{std::move(name), size, std::move(*address)};
}

std::optional<std::vector<SharePartAddress>> sharesWireParts(const JSONArray& parts) {
  std::vector<SharePartAddress> addresses;
  for (const auto& element : parts) {
    auto address = sharesWirePart(element);
    if (!address) return std::nullopt;
    addresses.push_back(std::move(*address));
  }
  return addresses;
}

}  // namespace

JSONObject shareCreate(const ShareRequest& request) {
  JSONArray parts;
  for (const auto& part : request.parts) parts.emplace_back(JSONObject{{"name", part.name}, {"size", part.size}});
  JSONObject out{{"id", idText(request.id)},
                 {"kind", std::string(base::toText(request.kind))},
                 {"recordId", idText(request.recordID)},
                 {"asksOngoing", request.asksOngoing},
                 {"parts", std::move(parts)},
                 {"claimTokenHash", base64url(request.claimTokenHash)}};
  if (request.recipientAccountID) out.emplace("recipientAccountId", idText(*request.recipientAccountID));
  if (request.keyWrap) out.emplace("keyWrap", base64url(*request.keyWrap));
  return out;
}

JSONObject shareSeal(const ShareDeletionSeal& seal) {
  return {{"shareId", idText(seal.shareID)}, {"seal", base64url(seal.seal)}};
}

JSONObject shareWithdraw(bool keepMine, const std::vector<ShareDeletionSeal>& shareSeals) {
  JSONObject out{{"keepMine", keepMine}};
  if (!shareSeals.empty()) {
    JSONArray seals;
    for (const auto& seal : shareSeals) seals.emplace_back(shareSeal(seal));
    out.emplace("shareSeals", std::move(seals));
  }
  return out;
}

JSONObject shareClaim(const base::UUID& recordID, ShareAnswerWord answer, const std::optional<base::Bytes>& receipt,
                      const base::Bytes& claimToken, const std::optional<base::Bytes>& agreeProof) {
  JSONObject out{{"recordId", idText(recordID)},
                 {"answer", std::string(base::toText(answer))},
                 {"claimToken", base64url(claimToken)}};
  if (receipt) out.emplace("receipt", base64url(*receipt));
  if (agreeProof) out.emplace("agreeProof", base64url(*agreeProof));
  return out;
}

std::optional<std::vector<SharePartAddress>> shareCreateAnswer(base::ByteView body, const ShareRequest& request) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  Reader in(*object);
  auto* uploads = in.array("uploads");
  (void)in.text("expiresAt");  // required, and not used
  if (in.failed()) return std::nullopt;
  std::map<std::string, std::int64_t, std::less<>> sizes;
  for (const auto& part : request.parts) sizes.emplace(part.name, part.size);  // the first of a name wins
  std::vector<SharePartAddress> addresses;
  for (const auto& element : *uploads) {
    if (!element.object()) return std::nullopt;
    Reader upload(*element.object());
    auto name = upload.text("name");
    auto url = upload.text("url");
    if (upload.failed()) return std::nullopt;
    auto address = storageAddress(url);
    if (!address) continue;  // dropped; the count below decides
    auto size = sizes.find(name);
    addresses.push_back({name, size == sizes.end() ? 0 : size->second, std::move(*address)});
  }
  if (addresses.size() != request.parts.size()) return std::nullopt;
  return addresses;
}

bool shareCommitAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return false;
  Reader in(*object);
  (void)in.text("committedAt");
  return !in.failed();
}

std::optional<SentShare> sentShare(const JSONObject& row) {
  SentShare share;
  auto readID = sharesWireID(row, "id");
  if (!readID) return std::nullopt;
  auto kind = sharesWireKind(row);
  if (!kind) return std::nullopt;
  auto recordID = sharesWireID(row, "recordId");
  if (!recordID) return std::nullopt;
  auto stateText = sharesWireText(row, "state");
  auto state = stateText ? base::fromText<ShareServiceState>(*stateText) : std::nullopt;
  if (!state) return std::nullopt;
  auto createdAt = sharesWireMoment(row, "createdAt");
  if (!createdAt) return std::nullopt;
  Reader in(row);
  share.committed = in.flag("committed");
  share.asksOngoing = in.flag("asksOngoing");
  if (in.failed()) return std::nullopt;
  share.id = *readID;
  share.kind = *kind;
  share.recordID = *recordID;
  share.state = *state;
  share.createdAt = *createdAt;
  share.recipientAccountID = sharesWireID(row, "recipientAccountId");
  share.firstOpenedAt = sharesWireMoment(row, "firstOpenedAt");
  share.claimedAt = sharesWireMoment(row, "claimedAt");
  share.claimedByAccountID = sharesWireID(row, "claimedByAccountId");
  share.claimedRecordID = sharesWireID(row, "claimedRecordId");
  share.receipt = sharesWireBytes(row, "receipt");
  share.withdrawnAt = sharesWireMoment(row, "withdrawnAt");
  share.otherDeletedAt = sharesWireMoment(row, "otherDeletedAt");
  share.otherDeletedBy = sharesWireText(row, "otherDeletedBy");
  share.otherDeletion = sharesWireOtherDeletion(row);
  return share;
}

std::optional<ClaimedShare> claimedShare(const JSONObject& row) {
  auto readID = sharesWireID(row, "id");
  auto kind = readID ? sharesWireKind(row) : std::nullopt;
  auto sender = kind ? sharesWireID(row, "senderAccountId") : std::nullopt;
  auto senderRecord = sender ? sharesWireID(row, "senderRecordId") : std::nullopt;
  auto claimedRecord = senderRecord ? sharesWireID(row, "claimedRecordId") : std::nullopt;
  auto claimedAt = claimedRecord ? sharesWireMoment(row, "claimedAt") : std::nullopt;
  if (!claimedAt) return std::nullopt;
  return ClaimedShare{*readID,
                      *kind,
                      *sender,
                      *senderRecord,
                      *claimedRecord,
                      *claimedAt,
                      sharesWireMoment(row, "otherDeletedAt"),
                      sharesWireText(row, "otherDeletedBy"),
                      sharesWireOtherDeletion(row)};
}

std::optional<IncomingShare> incomingShare(const JSONObject& row) {
  auto readID = sharesWireID(row, "id");
  auto sender = readID ? sharesWireID(row, "senderAccountId") : std::nullopt;
  auto senderRecord = sender ? sharesWireID(row, "senderRecordId") : std::nullopt;
  auto keyWrap = senderRecord ? sharesWireBytes(row, "keyWrap") : std::nullopt;
  auto createdAt = keyWrap ? sharesWireMoment(row, "createdAt") : std::nullopt;
  if (!createdAt) return std::nullopt;
  Reader in(row);
  auto* parts = in.array("parts");
  if (in.failed()) return std::nullopt;
  auto addresses = sharesWireParts(*parts);  // one part that does not read loses the row
  if (!addresses) return std::nullopt;
  return IncomingShare{*readID, *sender, *senderRecord, std::move(*keyWrap), *createdAt, std::move(*addresses)};
}

std::optional<AccountShares> sharesListAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  Reader in(*object);
  auto* sent = in.array("sent");
  auto* claimed = in.array("claimed");
  if (in.failed()) return std::nullopt;
  AccountShares shares;
  for (const auto& element : *sent) {
    auto share = element.object() ? sentShare(*element.object()) : std::nullopt;
    if (!share) return std::nullopt;  // no partial list
    shares.sent.push_back(std::move(*share));
  }
  for (const auto& element : *claimed) {
    auto share = element.object() ? claimedShare(*element.object()) : std::nullopt;
    if (!share) return std::nullopt;
    shares.claimed.push_back(std::move(*share));
  }
  return shares;
}

std::optional<ShareMoment> shareClaimAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  Reader in(*object);
  auto claimedAt = in.text("claimedAt");
  if (in.failed()) return std::nullopt;
  return moment(claimedAt);
}

std::optional<std::vector<IncomingShare>> incomingSharesAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  Reader in(*object);
  auto* rows = in.array("shares");
  if (in.failed()) return std::nullopt;
  std::vector<IncomingShare> shares;
  for (const auto& element : *rows) {
    auto share = element.object() ? incomingShare(*element.object()) : std::nullopt;
    if (!share) return std::nullopt;
    shares.push_back(std::move(*share));
  }
  return shares;
}

std::optional<ShareOpenedAnswer> shareOpenedAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  Reader in(*object);
  auto stateText = in.text("state");
  (void)in.text("kind");  // required, and not carried
  auto* parts = in.optionalArray("parts");
  if (in.failed()) return std::nullopt;
  auto state = base::fromText<ShareServiceState>(stateText);
  if (!state) return std::nullopt;
  ShareOpenedAnswer answer{*state, {}};
  if (parts) {
    auto addresses = sharesWireParts(*parts);
    if (!addresses) return std::nullopt;
    answer.parts = std::move(*addresses);
  }
  return answer;
}

}  // namespace tallowmere::Wire
