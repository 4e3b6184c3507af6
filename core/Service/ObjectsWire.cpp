#include "core/Service/ObjectsWire.hpp"

#include "base/HttpsAddress.hpp"
#include "core/Service/SharesWire.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

std::optional<std::string> storageAddress(std::string_view text) {
  if (!base::isHttpsAddress(text)) return std::nullopt;
  return std::string(text);
}

JSONObject uploadStart(const SyncUpload& upload) {
  return {{"recordId", idText(upload.recordID)},   {"createdAt", upload.createdAt},
          {"updatedAt", upload.updatedAt},         {"formatKind", upload.formatKind},
          {"formatVersion", upload.formatVersion}, {"size", upload.size},
          {"baseRevision", upload.baseRevision}};
}

std::optional<StartedUpload> uploadAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<StartedUpload> {
    auto uploadID = in.text("uploadId");
    auto url = in.text("url");
    (void)in.text("expiresAt");  // required, and not used
    if (in.failed()) return std::nullopt;
    auto readID = id(uploadID);
    auto address = storageAddress(url);
    if (!readID || !address) return std::nullopt;
    return StartedUpload{*readID, std::move(*address)};
  });
}

std::optional<std::int64_t> revisionAnswer(base::ByteView body) { return integerAnswer(body, "revision"); }

std::optional<SyncObjectRow> row(const JSONObject& object) {
  Reader in(object);
  SyncObjectRow read;
  read.kind = base::fromText<SyncObjectKind>(in.text("kind")).value_or(SyncObjectKind::other);
  auto objectID = in.text("objectId");
  auto recordID = in.text("recordId");
  read.createdAt = in.text("createdAt");
  read.updatedAt = in.text("updatedAt");
  read.deletedAt = in.optionalText("deletedAt");
  auto deviceID = in.text("deviceId");
  read.formatKind = in.optionalText("formatKind");
  read.formatVersion = in.optionalInteger("formatVersion");
  read.size = in.integer("size");
  read.revision = in.integer("revision");
  if (auto url = in.optionalText("downloadUrl")) read.downloadURL = storageAddress(*url);
  read.deletionSeal = in.optionalBytes("deletionSeal");
  read.deletionSealedAt = in.optionalText("deletionSealedAt");
  read.deletionKind = in.optionalText("deletionKind");
  read.deletionShareID = in.optionalID("deletionShareId");
  read.deletionAgreementID = in.optionalID("deletionAgreementId");
  read.deletionBy = in.optionalID("deletionBy");
  read.deletionSenderRecordID = in.optionalID("deletionSenderRecordId");
  if (in.failed()) return std::nullopt;
  auto readObject = id(objectID), readRecord = id(recordID), readDevice = id(deviceID);
  if (!readObject || !readRecord || !readDevice) return std::nullopt;
  read.objectID = *readObject;
  read.recordID = *readRecord;
  read.deviceID = *readDevice;
  return read;
}

std::optional<SyncObjectRow> rowAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  return row(*object);
}

std::optional<SyncChangesPage> changesAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<SyncChangesPage> {
    auto* changes = in.array("changes");
    SyncChangesPage page;
    page.nextAfter = in.integer("nextAfter");
    page.hasMore = in.flag("hasMore");
    if (in.failed()) return std::nullopt;
    auto rows = everyObject(*changes, row);  // no partial page
    if (!rows) return std::nullopt;
    page.changes = std::move(*rows);
    return page;
  });
}

JSONObject tombstone(const base::UUID& recordID, std::int64_t baseRevision, const std::string& deletedAt,
                     const std::optional<base::Bytes>& seal, const std::vector<ShareDeletionSeal>& shareSeals) {
  JSONObject out{{"recordId", idText(recordID)}, {"baseRevision", baseRevision}, {"deletedAt", deletedAt}};
  putOptional(out, "seal", seal);
  if (!shareSeals.empty()) {
    JSONArray seals;
    for (const auto& seal : shareSeals) seals.emplace_back(shareSeal(seal));
    out.emplace("shareSeals", std::move(seals));
  }
  return out;
}

JSONObject deletionSeal(const base::Bytes& seal, const std::string& deletedAt) {
  return {{"seal", base64url(seal)}, {"deletedAt", deletedAt}};
}

JSONObject recordingUploadStart(const RecordingUpload& upload) {
  return {{"recordId", idText(upload.recordID)},   {"createdAt", upload.createdAt},
          {"updatedAt", upload.updatedAt},         {"formatKind", upload.formatKind},
          {"formatVersion", upload.formatVersion}, {"size", upload.size},
          {"baseRevision", upload.baseRevision},   {"partSize", upload.partSize}};
}

std::optional<base::UUID> recordingUploadAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<base::UUID> {
    auto uploadID = in.text("uploadId");
    (void)in.text("expiresAt");  // required, and not used
    if (in.failed()) return std::nullopt;
    return id(uploadID);
  });
}

JSONObject partRange(std::int64_t from, std::int64_t to) { return {{"from", from}, {"to", to}}; }

std::optional<std::vector<UploadPartAddress>> partAddressesAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<UploadPartAddress>> {
    auto* parts = in.array("parts");
    if (in.failed()) return std::nullopt;
    return everyObject(*parts, [](const JSONObject& fields) -> std::optional<UploadPartAddress> {
      Reader part(fields);
      auto number = part.integer("part");
      auto url = part.text("url");
      if (part.failed()) return std::nullopt;
      auto address = storageAddress(url);
      if (!address) return std::nullopt;
      return UploadPartAddress{number, std::move(*address)};
    });
  });
}

std::optional<std::vector<UploadedPart>> uploadedPartsAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<UploadedPart>> {
    auto* parts = in.array("parts");
    if (in.failed()) return std::nullopt;
    return everyObject(*parts, [](const JSONObject& fields) -> std::optional<UploadedPart> {
      Reader part(fields);
      UploadedPart read{part.integer("part"), part.integer("size")};
      if (part.failed()) return std::nullopt;
      return read;
    });
  });
}

}  // namespace tallowmere::Wire
