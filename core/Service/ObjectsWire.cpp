#include "core/Service/ObjectsWire.hpp"

#include "base/HttpsAddress.hpp"
#include "core/Service/SharesWire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

std::optional<std::string> storageAddress(std::string_view text) {
  if (!base::isHttpsAddress(text)) return std::nullopt;
  return std::string(text);
}

JSONObject uploadStart(const SyncUpload& upload) { return fieldsObject(upload); }

std::optional<StartedUpload> uploadAnswer(base::ByteView body) {
  return recordAnswerBeside<StartedUpload>(body, "expiresAt");  // required, and not used
}

std::optional<std::int64_t> revisionAnswer(base::ByteView body) { return integerAnswer(body, "revision"); }

std::optional<SyncObjectRow> row(const JSONObject& object) { return answerRecord<SyncObjectRow>(object); }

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
  return fieldsObject(TombstoneRequest{recordID, baseRevision, deletedAt, seal, shareSeals});
}

JSONObject deletionSeal(const base::Bytes& seal, const std::string& deletedAt) {
  return fieldsObject(DeletionSealRequest{seal, deletedAt});
}

JSONObject recordingUploadStart(const RecordingUpload& upload) { return fieldsObject(upload); }

std::optional<base::UUID> recordingUploadAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<base::UUID> {
    auto uploadID = in.text("uploadId");
    (void)in.text("expiresAt");  // required, and not used
    if (in.failed()) return std::nullopt;
    return id(uploadID);
  });
}

JSONObject partRange(std::int64_t from, std::int64_t to) { return fieldsObject(PartRange{from, to}); }

std::optional<std::vector<UploadPartAddress>> partAddressesAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<UploadPartAddress>> {
    auto* parts = in.array("parts");
    if (in.failed()) return std::nullopt;
    return everyObject(*parts, answerRecord<UploadPartAddress>);
  });
}

std::optional<std::vector<UploadedPart>> uploadedPartsAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<UploadedPart>> {
    auto* parts = in.array("parts");
    if (in.failed()) return std::nullopt;
    return everyObject(*parts, answerRecord<UploadedPart>);
  });
}

}  // namespace tallowmere::Wire
