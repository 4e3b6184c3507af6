#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "base/UUID.hpp"
#include "core/Account/ByteRange.hpp"
#include "core/Service/SyncObjectKind.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The start of a recording file's upload in parts.
struct RecordingUpload {
  SyncObjectKind kind = SyncObjectKind::audio;  // audio, screen or camera
  base::UUID fileID;
  base::UUID recordID;
  std::string createdAt;
  std::string updatedAt;
  std::string formatKind;
  std::int64_t formatVersion = 0;
  std::int64_t size = 0;  // the whole sealed file
  std::int64_t baseRevision = 0;
  std::int64_t partSize = 0;  // the plaintext part size the file was sealed with
  bool operator==(const RecordingUpload&) const = default;

  // The kind and the file's id travel in the path.
  static constexpr std::tuple wireFields{Wire::wireField("recordId", &RecordingUpload::recordID),
                                         Wire::wireField("createdAt", &RecordingUpload::createdAt),
                                         Wire::wireField("updatedAt", &RecordingUpload::updatedAt),
                                         Wire::wireField("formatKind", &RecordingUpload::formatKind),
                                         Wire::wireField("formatVersion", &RecordingUpload::formatVersion),
                                         Wire::wireField("size", &RecordingUpload::size),
                                         Wire::wireField("baseRevision", &RecordingUpload::baseRevision),
                                         Wire::wireField("partSize", &RecordingUpload::partSize)};
};

// Where one upload part goes, counted from 1.
struct UploadPartAddress {
  std::int64_t part = 0;
  std::string url;
  bool operator==(const UploadPartAddress&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("part", &UploadPartAddress::part),
                                         Wire::wireField("url", &UploadPartAddress::url, Wire::storageAddressOnly)};
};

// A part the service already holds, with its size.
struct UploadedPart {
  std::int64_t part = 0;
  std::int64_t size = 0;
  bool operator==(const UploadedPart&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("part", &UploadedPart::part),
                                         Wire::wireField("size", &UploadedPart::size)};
};

// A recording upload as started, with an expiry the client requires and does not use.
struct RecordingUploadAnswer {
  base::UUID uploadID;
  std::string expiresAt;
  bool operator==(const RecordingUploadAnswer&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("uploadId", &RecordingUploadAnswer::uploadID),
                                         Wire::wireField("expiresAt", &RecordingUploadAnswer::expiresAt)};
};

// Where the asked parts go, and the parts the service holds: a part that does not read leaves the
// whole list unread.
struct PartAddresses {
  std::vector<UploadPartAddress> parts;
  bool operator==(const PartAddresses&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("parts", &PartAddresses::parts)};
};

struct UploadedParts {
  std::vector<UploadedPart> parts;
  bool operator==(const UploadedParts&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("parts", &UploadedParts::parts)};
};

// The parts whose addresses a recording upload asks for.
struct PartRange {
  std::int64_t from = 0;
  std::int64_t to = 0;
  bool operator==(const PartRange&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("from", &PartRange::from),
                                         Wire::wireField("to", &PartRange::to)};
};

}  // namespace tallowmere
