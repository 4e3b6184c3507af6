#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareManifest.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// Why a record cannot be shared as it is.
enum class ShareCopyRefusal { transcriptNotFinal, unreadable, tooLarge };

// Everything of one recording that leaves this computer for one share, sealed part by part under
// the share key: the manifest, the details reduced to what a recipient needs, the named
// transcript byte for byte and, when chosen, the images. Audio, screen and camera movies and the
// transcription's working result never go. Made in memory, written nowhere, logged nowhere.
struct ShareCopy {
  using Refusal = ShareCopyRefusal;
  // A refusal, or the cipher's own failure unchanged.
  using Failure = std::variant<Refusal, SealingFailure>;

  struct Part {
    std::string name;
    base::Bytes sealed;
    bool operator==(const Part&) const = default;
  };

  // All sealed parts together, manifest included; each limit below passes when equalled.
  static constexpr std::int64_t limit = 268'435'456;
  static constexpr std::int64_t documentLimit = 5'242'880;  // the encoded details, the transcript
  static constexpr std::int64_t imageLimit = 26'214'400;    // one image file; a larger one stays out

  base::UUID shareID;
  ShareKey key;
  ShareManifest manifest;
  std::vector<Part> parts;  // "manifest", "details", "transcript", then "image/<lower id>" in order

  std::int64_t size() const;

  // Reads the record's folder as it is now. The running total is checked as images are added, so
  // a record of gigabytes of images is refused before they are read.
  [[nodiscard]] static std::expected<ShareCopy, Failure> make(const RecordRow& record, bool images, ShareKind shareKind,
                                                              const ShareManifest::Sender& sender, bool asksOngoing,
                                                              const base::UUID& userID,
                                                              const marlowgate::Timestamp& now,
                                                              const base::UUID& shareID, const ShareKey& key);
  // Not while the record waits or is transcribed, and only when its named transcript's run
  // completed.
  static bool isFinal(const RecordRow& record);
  // What a recipient gets of the details: present attendees, no marks, tracks, screen, camera,
  // imported file, joins or working state; images only when they go with the copy.
  static RecordingDetails trimmed(RecordingDetails details, bool images);
};

}  // namespace tallowmere
