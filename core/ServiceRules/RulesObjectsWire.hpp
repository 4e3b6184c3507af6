#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/RecordingUploads.hpp"
#include "core/Service/SyncObjects.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::RulesWire {

// The object store's bodies from the double's side: requests read back into the values the client
// wrote them from (the kind and the object's id come from the path), answers written as the
// client's readers take them. Readers give none for a body that is not the request's form.

// An upload's start, from its body read once as an object: a start that declares a part size is a
// recording file's upload in parts.
std::optional<SyncUpload> uploadStartOf(const marlowgate::JSONObject& body, SyncObjectKind kind,
                                        const base::UUID& objectID);
bool declaresPartSize(const marlowgate::JSONObject& body);
std::optional<RecordingUpload> recordingUploadStartOf(const marlowgate::JSONObject& body, SyncObjectKind kind,
                                                      const base::UUID& fileID);

std::optional<TombstoneRequest> tombstoneOf(base::ByteView body);

std::optional<DeletionSealRequest> deletionSealOf(base::ByteView body);

std::optional<PartRange> partRangeOf(base::ByteView body);

// A start's answer says when the upload closes unless it is committed.
marlowgate::JSONObject uploadAnswer(const StartedUpload& started, std::chrono::system_clock::time_point expiresAt);
marlowgate::JSONObject revisionAnswer(std::int64_t revision);
marlowgate::JSONObject rowAnswer(const SyncObjectRow& row);
marlowgate::JSONObject changesAnswer(const SyncChangesPage& page);
marlowgate::JSONObject recordingUploadAnswer(const base::UUID& uploadID,
                                             std::chrono::system_clock::time_point expiresAt);
marlowgate::JSONObject partAddressesAnswer(const std::vector<UploadPartAddress>& parts);
marlowgate::JSONObject uploadedPartsAnswer(const std::vector<UploadedPart>& parts);

}  // namespace tallowmere::RulesWire
