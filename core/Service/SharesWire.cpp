#include "core/Service/SharesWire.hpp"

#include <map>

#include "base/EnumText.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

namespace {

// The other side's deletion: only with a seal that reads; the three facts beside it as sent.
std::optional<OtherDeletion> sharesWireOtherDeletion(Reader& in) {
  auto seal = in.optionalBytes("otherDeletionSeal");
  auto kind = in.optionalText("otherDeletionKind");
  auto sealedAt = in.optionalText("otherDeletionSealedAt");
  auto by = in.optionalID("otherDeletionBy");
  if (!seal) return std::nullopt;
  return OtherDeletion{std::move(*seal), std::move(kind), std::move(sealedAt), by};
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
  putOptional(out, "recipientAccountId", request.recipientAccountID);
  putOptional(out, "keyWrap", request.keyWrap);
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
  putOptional(out, "receipt", receipt);
  putOptional(out, "agreeProof", agreeProof);
  return out;
}

std::optional<std::vector<SharePartAddress>> shareCreateAnswer(base::ByteView body, const ShareRequest& request) {
  return readAnswer(body, [&](Reader& in) -> std::optional<std::vector<SharePartAddress>> {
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
  });
}

bool shareCommitAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return false;
  Reader in(*object);
  (void)in.text("committedAt");
  return !in.failed();
}

std::optional<SentShare> sentShare(const JSONObject& row) {
  Reader in(row);
  auto readID = id(in.text("id"));
  auto kind = base::fromText<ShareKind>(in.text("kind"));
  auto recordID = id(in.text("recordId"));
  auto state = base::fromText<ShareServiceState>(in.text("state"));
  auto createdAt = moment(in.text("createdAt"));
  SentShare share;
  share.committed = in.flag("committed");
  share.asksOngoing = in.flag("asksOngoing");
  share.recipientAccountID = in.optionalID("recipientAccountId");
  share.firstOpenedAt = in.optionalMoment("firstOpenedAt");
  share.claimedAt = in.optionalMoment("claimedAt");
  share.claimedByAccountID = in.optionalID("claimedByAccountId");
  share.claimedRecordID = in.optionalID("claimedRecordId");
  share.receipt = in.optionalBytes("receipt");
  share.withdrawnAt = in.optionalMoment("withdrawnAt");
  share.otherDeletedAt = in.optionalMoment("otherDeletedAt");
  share.otherDeletedBy = in.optionalText("otherDeletedBy");
  share.otherDeletion = sharesWireOtherDeletion(in);
  if (in.failed() || !readID || !kind || !recordID || !state || !createdAt) return std::nullopt;
  share.id = *readID;
  share.kind = *kind;
  share.recordID = *recordID;
  share.state = *state;
  share.createdAt = *createdAt;
  return share;
}

std::optional<ClaimedShare> claimedShare(const JSONObject& row) {
  Reader in(row);
  auto readID = id(in.text("id"));
  auto kind = base::fromText<ShareKind>(in.text("kind"));
  auto sender = id(in.text("senderAccountId"));
  auto senderRecord = id(in.text("senderRecordId"));
  auto claimedRecord = id(in.text("claimedRecordId"));
  auto claimedAt = moment(in.text("claimedAt"));
  auto otherDeletedAt = in.optionalMoment("otherDeletedAt");
  auto otherDeletedBy = in.optionalText("otherDeletedBy");
  auto otherDeletion = sharesWireOtherDeletion(in);
  if (in.failed() || !readID || !kind || !sender || !senderRecord || !claimedRecord || !claimedAt) return std::nullopt;
  return ClaimedShare{*readID,
                      *kind,
                      *sender,
                      *senderRecord,
                      *claimedRecord,
                      *claimedAt,
                      otherDeletedAt,
                      std::move(otherDeletedBy),
                      std::move(otherDeletion)};
}

std::optional<IncomingShare> incomingShare(const JSONObject& row) {
  Reader in(row);
  auto readID = id(in.text("id"));
  auto sender = id(in.text("senderAccountId"));
  auto senderRecord = id(in.text("senderRecordId"));
  auto keyWrap = bytes(in.text("keyWrap"));
  auto createdAt = moment(in.text("createdAt"));
  auto* parts = in.array("parts");
  if (in.failed() || !readID || !sender || !senderRecord || !keyWrap || !createdAt) return std::nullopt;
  auto addresses = sharesWireParts(*parts);  // one part that does not read loses the row
  if (!addresses) return std::nullopt;
  return IncomingShare{*readID, *sender, *senderRecord, std::move(*keyWrap), *createdAt, std::move(*addresses)};
}

std::optional<AccountShares> sharesListAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<AccountShares> {
    auto* sent = in.array("sent");
    auto* claimed = in.array("claimed");
    if (in.failed()) return std::nullopt;
    auto sentShares = everyObject(*sent, sentShare);
    auto claimedShares = everyObject(*claimed, claimedShare);
    if (!sentShares || !claimedShares) return std::nullopt;
    return AccountShares{std::move(*sentShares), std::move(*claimedShares)};
  });
}

std::optional<ShareMoment> shareClaimAnswer(base::ByteView body) { return momentAnswer(body, "claimedAt"); }

std::optional<std::vector<IncomingShare>> incomingSharesAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<IncomingShare>> {
    auto* rows = in.array("shares");
    if (in.failed()) return std::nullopt;
    return everyObject(*rows, incomingShare);
  });
}

std::optional<ShareOpenedAnswer> shareOpenedAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ShareOpenedAnswer> {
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
  });
}

}  // namespace tallowmere::Wire
