#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/RecordingUploads.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere::Wire {

// The bodies of the object store: uploads, rows, the change feed, tombstones, deletion seals and
// recording uploads in parts. The kind and the object's id travel in paths only.

// A storage address from an answer: https with a host, else none (it is never sent to).
std::optional<std::string> storageAddress(std::string_view text);

marlowgate::JSONObject uploadStart(const SyncUpload& upload);
std::optional<StartedUpload> uploadAnswer(base::ByteView body);
std::optional<std::int64_t> revisionAnswer(base::ByteView body);

// None when the row cannot be read at all: a required member, or an id it cannot do without.
// Optional members that do not read are left absent; a kind word of no kind reads as `other`.
std::optional<SyncObjectRow> row(const marlowgate::JSONObject& object);
std::optional<SyncObjectRow> rowAnswer(base::ByteView body);
// None when any of its rows cannot be read.
std::optional<SyncChangesPage> changesAnswer(base::ByteView body);

// "seal" only with a seal; "shareSeals" only when there is at least one.
marlowgate::JSONObject tombstone(const base::UUID& recordID, std::int64_t baseRevision, const std::string& deletedAt,
                                 const std::optional<base::Bytes>& seal,
                                 const std::vector<ShareDeletionSeal>& shareSeals);
marlowgate::JSONObject deletionSeal(const base::Bytes& seal, const std::string& deletedAt);

marlowgate::JSONObject recordingUploadStart(const RecordingUpload& upload);
std::optional<base::UUID> recordingUploadAnswer(base::ByteView body);
marlowgate::JSONObject partRange(std::int64_t from, std::int64_t to);
std::optional<std::vector<UploadPartAddress>> partAddressesAnswer(base::ByteView body);
std::optional<std::vector<UploadedPart>> uploadedPartsAnswer(base::ByteView body);

}  // namespace tallowmere::Wire
