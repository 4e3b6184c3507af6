/*
 * Turns request bodies of the object store into typed values, and typed results into JSON answers.
 * The readers run their field reads inside readBody, which gives the value or none for the body as
 * a whole, so no half-filled request reaches a caller. The writers build objects from values
 * already settled and check nothing. Nothing is kept between calls.
 */
#include "core/ServiceRules/DoubleObjectsWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/DoubleWireReading.hpp"

namespace tallowmere::DoubleWire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

// The kind and object id are put in from the arguments, not read from the body, so the body cannot
// name another object than the path does.
std::optional<SyncUpload> uploadStartOf(base::ByteView body, SyncObjectKind kind, const base::UUID& objectID) {
  return readBody(body, [&](Wire::Reader& in) {
    SyncUpload upload;
    upload.kind = kind;
    upload.objectID = objectID;
    upload.recordID = readID(in, "recordId");
    upload.createdAt = in.text("createdAt");
    upload.updatedAt = in.text("updatedAt");
    upload.formatKind = in.text("formatKind");
    upload.formatVersion = in.integer("formatVersion");
    upload.size = in.integer("size");
    upload.baseRevision = in.integer("baseRevision");
    return upload;
  });
}

// Looks only for the key, not at its value. A body whose part size is not a number therefore still
// counts as an upload in parts, and is then turned down by recordingUploadStartOf instead of
// passing as a single upload.
bool declaresPartSize(base::ByteView body) {
  auto object = Wire::objectOf(body);
  return object && object->contains("partSize");
}

std::optional<RecordingUpload> recordingUploadStartOf(base::ByteView body, SyncObjectKind kind,
                                                      const base::UUID& fileID) {
  // The body is read twice, first for the fields both kinds of start share, then for the part size
  // alone. Either reading can fail, so both are tested before their values are used.
  auto upload = uploadStartOf(body, kind, fileID);
  auto partSize = readBody(body, [](Wire::Reader& in) { return in.integer("partSize"); });
  if (!upload || !partSize) return std::nullopt;
  // Filled by position: the order here must follow the order of the struct's fields, or values of
  // the same type would change places unnoticed.
  return RecordingUpload{kind,
                         fileID,
                         upload->recordID,
                         upload->createdAt,
                         upload->updatedAt,
                         upload->formatKind,
                         upload->formatVersion,
                         upload->size,
                         upload->baseRevision,
                         *partSize};
}

std::optional<TombstoneRequest> tombstoneOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    TombstoneRequest request;
    request.recordID = readID(in, "recordId");
    request.baseRevision = in.integer("baseRevision");
    request.deletedAt = in.text("deletedAt");
    // A tombstone may come without a seal, and the field then stays unset. When the text is there
    // it must decode, as a required field must.
    if (auto seal = in.optionalText("seal")) request.seal = readBytes(in, *seal);
    request.shareSeals = readShareSeals(in);
    return request;
  });
}

std::optional<DeletionSealRequest> deletionSealOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    DeletionSealRequest request;
    // Unlike in a tombstone, the seal is required here: it is what the request brings.
    request.seal = readBytes(in, in.text("seal"));
    request.deletedAt = in.text("deletedAt");
    return request;
  });
}

std::optional<PartRange> partRangeOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    PartRange range;
    range.from = in.integer("from");
    range.to = in.integer("to");
    return range;
  });
}

JSONObject uploadAnswer(const StartedUpload& started) {
  return {{"uploadId", Wire::idText(started.uploadID)}, {"url", started.url}, {"expiresAt", neverExpires}};
}

JSONObject revisionAnswer(std::int64_t revision) { return {{"revision", revision}}; }

JSONObject rowAnswer(const SyncObjectRow& row) {
  JSONObject out{{"kind", std::string(base::toText(row.kind))},
                 {"objectId", Wire::idText(row.objectID)},
                 {"recordId", Wire::idText(row.recordID)},
                 {"createdAt", row.createdAt},
                 {"updatedAt", row.updatedAt},
                 {"deviceId", Wire::idText(row.deviceID)},
                 {"size", row.size},
                 {"revision", row.revision}};
  // The fields above are in every row; those from here on may be unset, such as the deletion facts
  // of an object that is still live.
  Wire::putOptional(out, "deletedAt", row.deletedAt);
  Wire::putOptional(out, "formatKind", row.formatKind);
  Wire::putOptional(out, "formatVersion", row.formatVersion);
  Wire::putOptional(out, "downloadUrl", row.downloadURL);
  Wire::putOptional(out, "deletionSeal", row.deletionSeal);
  Wire::putOptional(out, "deletionSealedAt", row.deletionSealedAt);
  Wire::putOptional(out, "deletionKind", row.deletionKind);
  Wire::putOptional(out, "deletionShareId", row.deletionShareID);
  Wire::putOptional(out, "deletionAgreementId", row.deletionAgreementID);
  Wire::putOptional(out, "deletionBy", row.deletionBy);
  Wire::putOptional(out, "deletionSenderRecordId", row.deletionSenderRecordID);
  return out;
}

// Rows keep the page's order, and the cursor and the flag for more are passed on as the page has
// them. An empty page still answers with a list, an empty one.
JSONObject changesAnswer(const SyncChangesPage& page) {
  JSONArray rows;
  rows.reserve(page.changes.size());
  for (const auto& row : page.changes) rows.emplace_back(rowAnswer(row));
  return {{"changes", std::move(rows)}, {"nextAfter", page.nextAfter}, {"hasMore", page.hasMore}};
}

// Carries no address, unlike uploadAnswer: an upload in parts gets one address for each part,
// through partAddressesAnswer.
JSONObject recordingUploadAnswer(const base::UUID& uploadID) {
  return {{"uploadId", Wire::idText(uploadID)}, {"expiresAt", neverExpires}};
}

JSONObject partAddressesAnswer(const std::vector<UploadPartAddress>& parts) {
  JSONArray out;
  // The type is spelled out because emplace_back cannot deduce one from bare braces.
  for (const auto& part : parts) out.emplace_back(JSONObject{{"part", part.part}, {"url", part.url}});
  return {{"parts", std::move(out)}};
}

// Tells which parts have arrived and how long each is, so the size stands where
// partAddressesAnswer puts the address.
JSONObject uploadedPartsAnswer(const std::vector<UploadedPart>& parts) {
  JSONArray out;
  for (const auto& part : parts) out.emplace_back(JSONObject{{"part", part.part}, {"size", part.size}});
  return {{"parts", std::move(out)}};
}

}  // namespace tallowmere::DoubleWire
