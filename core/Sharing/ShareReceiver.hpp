#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Sharing/ShareClaimer.hpp"
#include "core/Sharing/ShareUnreadable.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// An opened share rewritten as a record of this library, ready to be written: a new record id,
// the received facts in the details, the transcript named after the sender, and new ids and file
// names for the images. The sender's details are trimmed again here, so a sender can never plant
// tracks, movies, files, joins, marks or working state in the recipient's record. Pure.
struct ShareReceiver {
  struct Image {
    base::UUID id;
    base::Bytes data;
    marlowgate::Timestamp createdAt;
    bool operator==(const Image&) const = default;
  };

  base::UUID recordID;
  RecordingDetails details;
  base::Bytes detailsData;
  base::Bytes transcriptData;
  std::vector<Image> images;
  marlowgate::Timestamp updatedAt;

  // The version `detailsData` was written at.
  std::int64_t detailsVersion() const;

  // Details or a transcript that do not decode, or do not encode again: `ShareUnreadable`.
  [[nodiscard]] static std::expected<ShareReceiver, ShareUnreadable> make(const ShareClaimer::Opened& opened,
                                                                          RecordingDetails::Received::How how,
                                                                          const base::UUID& recordID,
                                                                          const marlowgate::Timestamp& now,
                                                                          const base::UUID& userID);
  // The same, taking the opened images' bytes over rather than copying them.
  [[nodiscard]] static std::expected<ShareReceiver, ShareUnreadable> make(ShareClaimer::Opened&& opened,
                                                                          RecordingDetails::Received::How how,
                                                                          const base::UUID& recordID,
                                                                          const marlowgate::Timestamp& now,
                                                                          const base::UUID& userID);
};

}  // namespace tallowmere
