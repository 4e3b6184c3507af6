/*
 * Writes request bodies through fieldsObject and reads answers through recordAnswer. Writers first
 * gather loose arguments in a small record, and readers unwrap the one member the caller wants. A
 * body that does not read gives none, which the caller has to turn into an error.
 */
#include "core/Service/ObjectsWire.hpp"

#include "base/HttpsAddress.hpp"
#include "core/Service/SharesWire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

// The result is a copy of the text, unchanged, so it does not depend on the body that the view
// points into.
std::optional<std::string> storageAddress(std::string_view text) {
  if (!base::isHttpsAddress(text)) return std::nullopt;
  return std::string(text);
}

JSONObject uploadStart(const SyncUpload& upload) { return fieldsObject(upload); }

std::optional<StartedUpload> uploadAnswer(base::ByteView body) {
  auto answer = recordAnswer<StartedUploadAnswer>(body);
  if (!answer) return std::nullopt;
  return answer->started;
}

// None means the body did not read. Callers have to test the optional and not the number, since a
// revision of 0 would also count as false.
std::optional<std::int64_t> revisionAnswer(base::ByteView body) {
  auto answer = recordAnswer<RevisionAnswer>(body);
  if (!answer) return std::nullopt;
  return answer->revision;
}

std::optional<SyncObjectRow> row(const JSONObject& object) { return answerRecord<SyncObjectRow>(object); }

// Kept apart from row so that an object already taken out of a larger body is read by the same
// rules as a body of its own.
std::optional<SyncObjectRow> rowAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  return row(*object);
}

std::optional<SyncChangesPage> changesAnswer(base::ByteView body) { return recordAnswer<SyncChangesPage>(body); }

JSONObject tombstone(const base::UUID& recordID, std::int64_t baseRevision, const std::string& deletedAt,
                     const std::optional<base::Bytes>& seal, const std::vector<ShareDeletionSeal>& shareSeals) {
  // The record is filled by position, so these values have to stay in the order of its members.
  return fieldsObject(TombstoneRequest{recordID, baseRevision, deletedAt, seal, shareSeals});
}

JSONObject deletionSeal(const base::Bytes& seal, const std::string& deletedAt) {
  return fieldsObject(DeletionSealRequest{seal, deletedAt});
}

JSONObject recordingUploadStart(const RecordingUpload& upload) { return fieldsObject(upload); }

std::optional<base::UUID> recordingUploadAnswer(base::ByteView body) {
  auto answer = recordAnswer<RecordingUploadAnswer>(body);
  if (!answer) return std::nullopt;
  return answer->uploadID;
}

// Both ends are sent as given; the range is not looked at here.
JSONObject partRange(std::int64_t from, std::int64_t to) { return fieldsObject(PartRange{from, to}); }

std::optional<std::vector<UploadPartAddress>> partAddressesAnswer(base::ByteView body) {
  auto answer = recordAnswer<PartAddresses>(body);
  if (!answer) return std::nullopt;
  // A plain return would copy a member of a local, so the move saves copying the list. An empty
  // list is still a value and differs from none.
  return std::move(answer->parts);
}

std::optional<std::vector<UploadedPart>> uploadedPartsAnswer(base::ByteView body) {
  auto answer = recordAnswer<UploadedParts>(body);
  if (!answer) return std::nullopt;
  return std::move(answer->parts);
}

}  // namespace tallowmere::Wire
