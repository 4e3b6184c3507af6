/*
 * Turns the JSON bodies of share and partner requests into the rules' structs, and the rules'
 * answers back into JSON objects. The `…Of` readers run inside `readBody` and don't stop at the
 * first bad field: they mark the reader as failed and read on, filling the gap with a placeholder
 * value. The `…Answer` builders write the fields a row always has first, then add the optional
 * ones through `sharesWireOptional`, so an absent value means an absent key and not a null.
 */
#include "core/ServiceDouble/DoubleSharesWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceDouble/DoubleWireReading.hpp"

namespace tallowmere::DoubleWire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

namespace {

// The value's type picks its text form at compile time: ids and moments through their own `Wire`
// functions, bytes as base64url, and the rest handed over unchanged. A new type that needs its own
// text form needs a branch here, or it falls to the last one, which compiles only if a JSON value
// can be made from it.
template <typename T>
void sharesWireOptional(JSONObject& out, const char* key, const std::optional<T>& value) {
  if (!value) return;
  if constexpr (std::is_same_v<T, base::UUID>)
    out.emplace(key, Wire::idText(*value));
  else if constexpr (std::is_same_v<T, ShareMoment>)
    out.emplace(key, Wire::momentText(*value));
  else if constexpr (std::is_same_v<T, base::Bytes>)
    out.emplace(key, Wire::base64url(*value));
  else
    out.emplace(key, *value);
}

void sharesWireOtherDeletion(JSONObject& out, const std::optional<OtherDeletion>& deletion) {
  if (!deletion) return;
  // The seal is the one field a deletion always carries, so its key tells a reader that a deletion
  // exists even when the three keys below are missing.
  out.emplace("otherDeletionSeal", Wire::base64url(deletion->seal));
  sharesWireOptional(out, "otherDeletionKind", deletion->kind);
  sharesWireOptional(out, "otherDeletionSealedAt", deletion->sealedAt);
  sharesWireOptional(out, "otherDeletionBy", deletion->by);
}

JSONArray sharesWireParts(const std::vector<SharePartAddress>& parts) {
  JSONArray out;
  for (const auto& part : parts) out.emplace_back(JSONObject{{"name", part.name}, {"size", part.size}, {"url", part.url}});
  return out;
}

}  // namespace

std::optional<ShareRequest> shareCreateOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    ShareRequest request;
    request.id = readID(in, "id");
    auto kind = base::fromText<ShareKind>(in.text("kind"));
    if (!kind) in.fail();
    // The fallback only gives the struct a valid kind after the failure has been marked. An
    // unknown word is not accepted as a link.
    request.kind = kind.value_or(ShareKind::link);
    request.recordID = readID(in, "recordId");
    request.asksOngoing = in.flag("asksOngoing");
    // A missing recipient is allowed and leaves the field empty, but one that is present and
    // doesn't parse as an id fails the request, so a mistyped recipient can't pass for none.
    if (auto recipient = in.optionalText("recipientAccountId")) {
      request.recipientAccountID = Wire::id(*recipient);
      if (!request.recipientAccountID) in.fail();
    }
    request.keyWrap = readOptionalBytes(in, "keyWrap");
    request.claimTokenHash = readBytes(in, in.text("claimTokenHash"));
    if (const JSONArray* parts = in.array("parts"))
      for (const auto& element : *parts) {
        // The check must come before the dereference below, as a string or number in the list has
        // no object to point at. One such element fails the whole request, so the rest are not
        // read.
        if (!element.object()) {
          in.fail();
          break;
        }
        // Each element gets a reader of its own, so that its keys are looked up in the element and
        // not in the request around it.
        Wire::Reader part(*element.object());
        request.parts.push_back({part.text("name"), part.integer("size")});
        // The inner reader's failure has to be carried to the outer one by hand. Without this, a
        // part with a bad size would be pushed and the request would still look well formed.
        if (part.failed()) in.fail();
      }
    return request;
  });
}

std::optional<ShareWithdrawRequest> shareWithdrawOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    ShareWithdrawRequest request;
    request.keepMine = in.flag("keepMine");
    // The list may be left out, in which case the request simply holds no seals.
    if (const JSONArray* seals = in.optionalArray("shareSeals"))
      for (const auto& element : *seals) {
        if (!element.object()) {
          in.fail();
          break;
        }
        Wire::Reader seal(*element.object());
        request.shareSeals.push_back({readID(seal, "shareId"), readBytes(seal, seal.text("seal"))});
        // Fails the whole withdrawal for one bad seal, again because the element's reader reports
        // only to itself.
        if (seal.failed()) in.fail();
      }
    return request;
  });
}

std::optional<ShareClaimRequest> shareClaimOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    ShareClaimRequest request;
    request.recordID = readID(in, "recordId");
    auto answer = base::fromText<ShareAnswerWord>(in.text("answer"));
    if (!answer) in.fail();
    // As with the kind of a new share, the placeholder follows a marked failure; a claimer that
    // wasn't asked has to say so with the proper word.
    request.answer = answer.value_or(ShareAnswerWord::notAsked);
    // The receipt and the proof may be absent, while the token between them is read as a required
    // field.
    request.receipt = readOptionalBytes(in, "receipt");
    request.claimToken = readBytes(in, in.text("claimToken"));
    request.agreeProof = readOptionalBytes(in, "agreeProof");
    return request;
  });
}

std::optional<PartnersWrite> partnersWriteOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    PartnersWrite write;
    write.sealed.ciphertext = readBytes(in, in.text("ciphertext"));
    write.sealed.nonce = readBytes(in, in.text("nonce"));
    // The revision the writer started from travels beside the sealed bytes, not inside them, so it
    // can be read without opening them.
    write.baseRevision = in.integer("baseRevision");
    return write;
  });
}

JSONObject shareCreateAnswer(const std::vector<SharePartAddress>& uploads) {
  JSONArray out;
  // Sizes are left out here, since the caller sent them in its own request; `sharesWireParts`
  // includes them for those who download.
  for (const auto& upload : uploads) out.emplace_back(JSONObject{{"name", upload.name}, {"url", upload.url}});
  // The expiry is a constant far in the future, independent of the service's clock, so moving that
  // clock in a test doesn't change this answer.
  return {{"uploads", std::move(out)}, {"expiresAt", "9999-12-31T23:59:59.999Z"}};
}

JSONObject shareCommitAnswer(ShareMoment committedAt) { return {{"committedAt", Wire::momentText(committedAt)}}; }

JSONObject sharesListAnswer(const AccountShares& shares) {
  // The two lists have different row shapes. A sent row describes the share's progress, from its
  // state to the claimer, while a claimed row names the sender and the sender's record beside the
  // claimer's own.
  JSONArray sent, claimed;
  for (const auto& share : shares.sent) {
    JSONObject row{{"id", Wire::idText(share.id)},
                   {"kind", std::string(base::toText(share.kind))},
                   {"recordId", Wire::idText(share.recordID)},
                   {"state", std::string(base::toText(share.state))},
                   {"committed", share.committed},
                   {"asksOngoing", share.asksOngoing},
                   {"createdAt", Wire::momentText(share.createdAt)}};
    // From here on the keys depend on how far the share has come. One that nobody has opened or
    // claimed, for example, has no `firstOpenedAt` or `claimedAt` key.
    sharesWireOptional(row, "recipientAccountId", share.recipientAccountID);
    sharesWireOptional(row, "firstOpenedAt", share.firstOpenedAt);
    sharesWireOptional(row, "claimedAt", share.claimedAt);
    sharesWireOptional(row, "claimedByAccountId", share.claimedByAccountID);
    sharesWireOptional(row, "claimedRecordId", share.claimedRecordID);
    sharesWireOptional(row, "receipt", share.receipt);
    sharesWireOptional(row, "withdrawnAt", share.withdrawnAt);
    sharesWireOptional(row, "otherDeletedAt", share.otherDeletedAt);
    sharesWireOptional(row, "otherDeletedBy", share.otherDeletedBy);
    sharesWireOtherDeletion(row, share.otherDeletion);
    // The row is moved because it is finished; any further key has to be added above this line.
    sent.emplace_back(std::move(row));
  }
  for (const auto& share : shares.claimed) {
    JSONObject row{{"id", Wire::idText(share.id)},
                   {"kind", std::string(base::toText(share.kind))},
                   {"senderAccountId", Wire::idText(share.senderAccountID)},
                   {"senderRecordId", Wire::idText(share.senderRecordID)},
                   {"claimedRecordId", Wire::idText(share.claimedRecordID)},
                   {"claimedAt", Wire::momentText(share.claimedAt)}};
    sharesWireOptional(row, "otherDeletedAt", share.otherDeletedAt);
    sharesWireOptional(row, "otherDeletedBy", share.otherDeletedBy);
    sharesWireOtherDeletion(row, share.otherDeletion);
    claimed.emplace_back(std::move(row));
  }
  return {{"sent", std::move(sent)}, {"claimed", std::move(claimed)}};
}

JSONObject shareClaimAnswer(ShareMoment claimedAt) { return {{"claimedAt", Wire::momentText(claimedAt)}}; }

JSONObject incomingSharesAnswer(const std::vector<IncomingShare>& shares) {
  JSONArray rows;
  for (const auto& share : shares)
    rows.emplace_back(JSONObject{{"id", Wire::idText(share.id)},
                                 {"senderAccountId", Wire::idText(share.senderAccountID)},
                                 {"senderRecordId", Wire::idText(share.senderRecordID)},
                                 {"keyWrap", Wire::base64url(share.keyWrap)},
                                 {"createdAt", Wire::momentText(share.createdAt)},
                                 {"parts", sharesWireParts(share.parts)}});
  // With no shares waiting the key is still there, holding an empty list.
  return {{"shares", std::move(rows)}};
}

JSONObject shareOpenedAnswer(const ShareOpenedAnswer& opened) {
  // The kind is written as a constant and not taken from `opened`, so every answer built here says
  // link.
  return {{"state", std::string(base::toText(opened.state))},
          {"kind", "link"},
          {"parts", sharesWireParts(opened.parts)}};
}

}  // namespace tallowmere::DoubleWire
