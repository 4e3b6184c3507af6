/*
 * Turns request bodies into typed records and typed records into answer objects, keeping no state
 * between calls. The readers go through requestRecord and the answers through Wire::fieldsObject,
 * so the field names are not spelled out here. A start is parsed to an object beforehand, so that
 * declaresPartSize can test it before one of the two start readers takes it.
 */
#include "core/ServiceRules/RulesObjectsWire.hpp"

#include "base/EnumText.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/RulesWireReading.hpp"

namespace tallowmere::RulesWire {

using marlowgate::JSONObject;

std::optional<SyncUpload> uploadStartOf(const JSONObject& body, SyncObjectKind kind, const base::UUID& objectID) {
  // Set member by member: gcc's missing-initializer warning takes a designated initializer that
  // leaves the read members to their defaults for a mistake.
  SyncUpload upload;
  // The path's values are set before the body is read into the same record, so the result carries
  // both.
  upload.kind = kind;
  upload.objectID = objectID;
  return requestRecord(body, upload);
}

// Only the key's presence counts, whatever its value: a part size that cannot be read still marks
// the start as one in parts.
bool declaresPartSize(const JSONObject& body) { return body.contains(Wire::keyOf(&RecordingUpload::partSize)); }

std::optional<RecordingUpload> recordingUploadStartOf(const JSONObject& body, SyncObjectKind kind,
                                                      const base::UUID& fileID) {
  RecordingUpload upload;
  upload.kind = kind;
  upload.fileID = fileID;
  return requestRecord(body, upload);
}

std::optional<TombstoneRequest> tombstoneOf(base::ByteView body) { return requestRecord<TombstoneRequest>(body); }

std::optional<DeletionSealRequest> deletionSealOf(base::ByteView body) {
  return requestRecord<DeletionSealRequest>(body);
}

std::optional<PartRange> partRangeOf(base::ByteView body) { return requestRecord<PartRange>(body); }

JSONObject uploadAnswer(const StartedUpload& started, std::chrono::system_clock::time_point expiresAt) {
  return Wire::fieldsObject(StartedUploadAnswer{started, Wire::momentText(expiresAt)});
}

JSONObject revisionAnswer(std::int64_t revision) { return Wire::fieldsObject(RevisionAnswer{revision}); }

JSONObject rowAnswer(const SyncObjectRow& row) { return Wire::fieldsObject(row); }

JSONObject changesAnswer(const SyncChangesPage& page) { return Wire::fieldsObject(page); }

JSONObject recordingUploadAnswer(const base::UUID& uploadID, std::chrono::system_clock::time_point expiresAt) {
  return Wire::fieldsObject(RecordingUploadAnswer{uploadID, Wire::momentText(expiresAt)});
}

// The list goes inside a record, so the answer is an object and not a bare array.
JSONObject partAddressesAnswer(const std::vector<UploadPartAddress>& parts) {
  return Wire::fieldsObject(PartAddresses{parts});
}

JSONObject uploadedPartsAnswer(const std::vector<UploadedPart>& parts) {
  return Wire::fieldsObject(UploadedParts{parts});
}

}  // namespace tallowmere::RulesWire
