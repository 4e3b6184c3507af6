#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/RecordingUploads.hpp"
#include "core/Service/SyncObjects.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::DoubleWire {

// The object store's bodies from the double's side: requests read back into the values the client
// wrote them from (the kind and the object's id come from the path), answers written as the
// client's readers take them. Readers give none for a body that is not the request's form.

std::optional<SyncUpload> uploadStartOf(base::ByteView body, SyncObjectKind kind, const base::UUID& objectID);
// A start that declares a part size is a recording file's upload in parts.
bool declaresPartSize(base::ByteView body);
std::optional<RecordingUpload> recordingUploadStartOf(base::ByteView body, SyncObjectKind kind,
                                                      const base::UUID& fileID);

std::optional<TombstoneRequest> tombstoneOf(base::ByteView body);

std::optional<DeletionSealRequest> deletionSealOf(base::ByteView body);

std::optional<PartRange> partRangeOf(base::ByteView body);

// The double's uploads never expire; the answers say so with a moment no client will reach.
inline constexpr const char* neverExpires = "9999-12-31T23:59:59.999Z";

marlowgate::JSONObject uploadAnswer(const StartedUpload& started);
marlowgate::JSONObject revisionAnswer(std::int64_t revision);
marlowgate::JSONObject rowAnswer(const SyncObjectRow& row);
marlowgate::JSONObject changesAnswer(const SyncChangesPage& page);
marlowgate::JSONObject recordingUploadAnswer(const base::UUID& uploadID);
marlowgate::JSONObject partAddressesAnswer(const std::vector<UploadPartAddress>& parts);
marlowgate::JSONObject uploadedPartsAnswer(const std::vector<UploadedPart>& parts);

}  // namespace tallowmere::DoubleWire
