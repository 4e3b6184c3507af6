/*
 * Turns an opened share into the details, transcript and images of a new record. Both documents
 * are decoded first, then the details are trimmed, the images matched to their bytes by the
 * sender's ids and renamed, and the new record's facts filled in. Encoding comes last, so the
 * encoded data holds every change. Nothing is written to disk here.
 */
#include "core/Sharing/ShareReceiver.hpp"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Transcript/Transcript.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

// The extension of the sender's file name (a plain name: the details reader refuses any other),
// kept only when it is 1 to 8 ASCII letters or digits, so nothing else of the sender's text
// reaches this library's file names.
std::string receiverExtension(std::string_view fileName) {
  // Only the text after the last dot counts: `a.tar.gz` gives `.gz`, while `photo`, `photo.` and
  // `photo.j_g` give an empty text.
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  const auto extension = fileName.substr(dot + 1);
  const bool plain = !extension.empty() && extension.size() <= 8 && std::ranges::all_of(extension, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  return plain ? "." + std::string(extension) : std::string();
}

}  // namespace

// Worked out from `details` on each call, so it matches `detailsData` only while `details` stays
// as `make` left it.
std::int64_t ShareReceiver::detailsVersion() const { return FileKinds::detailsKind(details).currentVersion; }

std::expected<ShareReceiver, ShareUnreadable> ShareReceiver::make(const ShareClaimer::Opened& opened,
                                                                  RecordingDetails::Received::How how,
                                                                  const base::UUID& recordID,
                                                                  const marlowgate::Timestamp& now,
                                                                  const base::UUID& userID) {
  // The explicit copy is a temporary, which selects the overload below and leaves the caller's
  // share untouched.
  return make(ShareClaimer::Opened(opened), how, recordID, now, userID);
}

std::expected<ShareReceiver, ShareUnreadable> ShareReceiver::make(ShareClaimer::Opened&& opened,
                                                                  RecordingDetails::Received::How how,
                                                                  const base::UUID& recordID,
                                                                  const marlowgate::Timestamp& now,
                                                                  const base::UUID& userID) {
  // Both documents are checked before any image bytes are moved, so a share refused here keeps its
  // images. A failure to encode at the end comes after the move.
  auto details = marlowgate::VersionedFile::decode(base::textViewOf(opened.details), FileKinds::recordingDetails());
  auto transcript = marlowgate::VersionedFile::decode(base::textViewOf(opened.transcript), FileKinds::transcript());
  if (!details || !transcript) return std::unexpected(ShareUnreadable{});

  // The pointers lead into `opened.images`, which must not grow or shrink while the map is in use.
  std::map<base::UUID, base::Bytes*> bytesByID;
  for (auto& image : opened.images) bytesByID.emplace(image.id, &image.data);  // the first bytes win

  ShareReceiver received{recordID, ShareCopy::trimmed(std::move(details->record), true), {}, {}, {}, now};
  std::vector<RecordingDetails::Image> kept;
  // An image the details list twice takes its bytes over once and is copied from there after.
  std::map<base::UUID, std::size_t> takenAt;
  // Each image is a copy, so the list being walked keeps the sender's ids. An image listed without
  // bytes is left out of the record.
  for (auto image : received.details.images) {
    auto bytes = bytesByID.find(image.id);
    if (bytes == bytesByID.end()) continue;
    // Both maps are keyed by the sender's id, so it is saved before the new one replaces it.
    const auto sent = image.id;
    image.id = base::UUID::random();
    image.fileName = image.id.text() + receiverExtension(image.fileName);
    // The first use empties the opened bytes, so a repeat must copy from the image already
    // received. For a list A, B, A the third entry copies from position 0 and still gets its own
    // id and file name.
    if (auto taken = takenAt.find(sent); taken != takenAt.end())
      received.images.push_back({image.id, received.images[taken->second].data, image.createdAt});
    else {
      takenAt.emplace(sent, received.images.size());
      received.images.push_back({image.id, std::move(*bytes->second), image.createdAt});
    }
    kept.push_back(std::move(image));
  }
  auto& rewritten = received.details;
  rewritten.images = std::move(kept);
  rewritten.id = recordID;
  rewritten.updatedAt = now;
  const auto& sender = opened.manifest.sender;
  rewritten.received = RecordingDetails::Received{sender.name, opened.manifest.createdAt, how, opened.manifest.shareID,
                                                  sender.accountID};

  auto& words = transcript->record;
  words.recordingID = recordID;
  words.receivedFromSender(sender.name, now);
  words.updatedAt = now;

  // The file kind is chosen from the finished details, so any further change to them belongs above
  // this line.
  auto detailsData = marlowgate::VersionedFile::encode(rewritten, FileKinds::detailsKind(rewritten), userID);
  auto transcriptData = marlowgate::VersionedFile::encode(words, FileKinds::transcript(), userID);
  if (!detailsData || !transcriptData) return std::unexpected(ShareUnreadable{});
  received.detailsData = base::bytesOf(*detailsData);
  received.transcriptData = base::bytesOf(*transcriptData);
  return received;
}

}  // namespace tallowmere
