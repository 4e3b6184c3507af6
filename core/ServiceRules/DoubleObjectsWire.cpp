#include "core/ServiceRules/DoubleObjectsWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/DoubleWireReading.hpp"

namespace tallowmere::DoubleWire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

namespace {

void objectsWireOptional(JSONObject& out, const char* key, const std::optional<std::string>& text) {
  if (text) out.emplace(key, *text);
}
void objectsWireOptional(JSONObject& out, const char* key, const std::optional<base::UUID>& id) {
  if (id) out.emplace(key, Wire::idText(*id));
}

}  // namespace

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

bool declaresPartSize(base::ByteView body) {
  auto object = Wire::objectOf(body);
  return object && object->contains("partSize");
}

std::optional<RecordingUpload> recordingUploadStartOf(base::ByteView body, SyncObjectKind kind,
                                                      const base::UUID& fileID) {
  auto upload = uploadStartOf(body, kind, fileID);
  auto partSize = readBody(body, [](Wire::Reader& in) { return in.integer("partSize"); });
  if (!upload || !partSize) return std::nullopt;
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
    if (auto seal = in.optionalText("seal")) request.seal = readBytes(in, *seal);
    if (const JSONArray* seals = in.optionalArray("shareSeals")) {
      for (const auto& element : *seals) {
        if (!element.object()) {
          in.fail();
          break;
        }
        Wire::Reader one(*element.object());
        ShareDeletionSeal seal{readID(one, "shareId"), readBytes(one, one.text("seal"))};
        if (one.failed()) in.fail();
        request.shareSeals.push_back(std::move(seal));
      }
    }
    return request;
  });
}

std::optional<DeletionSealRequest> deletionSealOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    DeletionSealRequest request;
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
  objectsWireOptional(out, "deletedAt", row.deletedAt);
  objectsWireOptional(out, "formatKind", row.formatKind);
  if (row.formatVersion) out.emplace("formatVersion", *row.formatVersion);
  objectsWireOptional(out, "downloadUrl", row.downloadURL);
  if (row.deletionSeal) out.emplace("deletionSeal", Wire::base64url(*row.deletionSeal));
  objectsWireOptional(out, "deletionSealedAt", row.deletionSealedAt);
  objectsWireOptional(out, "deletionKind", row.deletionKind);
  objectsWireOptional(out, "deletionShareId", row.deletionShareID);
  objectsWireOptional(out, "deletionAgreementId", row.deletionAgreementID);
  objectsWireOptional(out, "deletionBy", row.deletionBy);
  objectsWireOptional(out, "deletionSenderRecordId", row.deletionSenderRecordID);
  return out;
}

JSONObject changesAnswer(const SyncChangesPage& page) {
  JSONArray rows;
  rows.reserve(page.changes.size());
  for (const auto& row : page.changes) rows.emplace_back(rowAnswer(row));
  return {{"changes", std::move(rows)}, {"nextAfter", page.nextAfter}, {"hasMore", page.hasMore}};
}

JSONObject recordingUploadAnswer(const base::UUID& uploadID) {
  return {{"uploadId", Wire::idText(uploadID)}, {"expiresAt", neverExpires}};
}

JSONObject partAddressesAnswer(const std::vector<UploadPartAddress>& parts) {
  JSONArray out;
  for (const auto& part : parts) out.emplace_back(JSONObject{{"part", part.part}, {"url", part.url}});
  return {{"parts", std::move(out)}};
}

JSONObject uploadedPartsAnswer(const std::vector<UploadedPart>& parts) {
  JSONArray out;
  for (const auto& part : parts) out.emplace_back(JSONObject{{"part", part.part}, {"size", part.size}});
  return {{"parts", std::move(out)}};
}

}  // namespace tallowmere::DoubleWire
