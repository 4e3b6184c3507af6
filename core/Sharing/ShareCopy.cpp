#include "core/Sharing/ShareCopy.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"
#include "core/Account/AESGCMSealer.hpp"
#include "core/Account/LargeOutput.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/FileHead.hpp"
#include "core/Formats/PlainFileName.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Sharing/ShareCipher.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

constexpr std::int64_t shareCopyOverhead = static_cast<std::int64_t>(ShareCipher::overhead);

std::filesystem::path shareCopyTranscriptPath(const RecordRow& record) {
  return std::filesystem::path(record.folderPath) / TranscriptStore::fileName;
}

// The transcript's bytes with their head, or none when either is missing.
std::optional<FileHead> shareCopyTranscript(const RecordRow& record) {
  auto bytes = base::files::readFile(shareCopyTranscriptPath(record));
  if (!bytes) return std::nullopt;
  return FileHead::parse(*bytes);
}

// What reading an image file into its sealed part came to.
enum class ShareCopyImageRead { sealed, skipped };

// What an image is read and sealed by: small enough to stay in the cache between the two.
constexpr std::size_t shareCopyImageSlice = std::size_t{256} << 10;

// Builds the parts as they are sealed, keeping only sealed bytes in memory.
class ShareCopySealer {
 public:
  ShareCopySealer(const base::UUID& shareID, const ShareKey& key) : shareID_(shareID), key_(key) {}

  std::optional<SealingFailure> seal(std::string name, base::ByteView plaintext) {
    auto sealed = ShareCipher::seal(plaintext, shareID_, name, key_, AESGCM::randomNonce());
    if (!sealed) return sealed.error();
    total_ += static_cast<std::int64_t>(sealed->size());
    parts_.push_back({std::move(name), std::move(*sealed)});
    return std::nullopt;
  }

  // One image file read straight into its sealed part and sealed there a slice at a time, while
  // the slice is still in the cache: the same bytes as `ShareCipher::seal` over the file, with no
  // buffer of the plaintext and one pass over memory. Only a plain file is read, and never more
  // than one slice past the image limit, so a file that grows while it is read cannot fill memory;
  // one that cannot be read or is larger than an image may be is skipped.
  std::expected<ShareCopyImageRead, SealingFailure> sealFile(std::string name, const std::filesystem::path& path) {
    base::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > ShareCopy::imageLimit)
      return ShareCopyImageRead::skipped;
    const auto nonce = AESGCM::randomNonce();
    base::Bytes out;
    // One byte more than the file holds now: the read that finds its end needs room too.
    reserveLargeOutput(out, static_cast<std::size_t>(info.st_size) + ShareCipher::overhead + 1);
    out.insert(out.end(), ShareCipher::magic.begin(), ShareCipher::magic.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    const auto start = out.size();
    if (!sealer_.begin(key_.bytes(), nonce, ShareCipher::additionalData(shareID_, name)))
      return std::unexpected(SealingFailure{1});
    const auto readSealed = readAndSeal(fd.get(), out);
    if (!readSealed || *readSealed != ShareCopyImageRead::sealed) {
      // The part holds plaintext read from the file: none of it outlives the attempt.
      OPENSSL_cleanse(out.data() + start, out.size() - start);
      return readSealed;
    }
    out.resize(out.size() + AESGCM::tagCount);
    if (!sealer_.finish(out.data() + out.size() - AESGCM::tagCount)) return std::unexpected(SealingFailure{1});
    total_ += static_cast<std::int64_t>(out.size());
    parts_.push_back({std::move(name), std::move(out)});
    return ShareCopyImageRead::sealed;
  }

  std::int64_t total() const { return total_; }
  std::int64_t lastSize() const { return static_cast<std::int64_t>(parts_.back().sealed.size()); }
  std::vector<ShareCopy::Part> take() { return std::move(parts_); }

 private:
  // Reads the rest of the file onto the end of `out`, sealing each slice as it comes.
  std::expected<ShareCopyImageRead, SealingFailure> readAndSeal(int fd, base::Bytes& out) {
    const auto start = out.size();
    while (true) {
      const auto at = out.size();
      if (at - start > static_cast<std::size_t>(ShareCopy::imageLimit)) return ShareCopyImageRead::skipped;
      // Within the room taken for the file's size and its tag while the file is as large as it was.
      const auto room = out.capacity() - at;
      const auto slice =
          room > AESGCM::tagCount ? std::min(shareCopyImageSlice, room - AESGCM::tagCount) : shareCopyImageSlice;
      out.resize(at + slice);
      const auto read = base::readAll(fd, out.data() + at, slice);
      // A failed read keeps the whole slice in `out`, so that the caller's wipe covers what it took.
      if (!read) return ShareCopyImageRead::skipped;
      const std::size_t count = *read;
      out.resize(at + count);
      // The bytes past the limit are never sealed: the image is skipped at the next turn.
      if (at + count - start <= static_cast<std::size_t>(ShareCopy::imageLimit) &&
          !sealer_.sealInPlace(out.data() + at, count))
        return std::unexpected(SealingFailure{1});
      if (count < slice) {
        if (at + count - start > static_cast<std::size_t>(ShareCopy::imageLimit)) return ShareCopyImageRead::skipped;
        return ShareCopyImageRead::sealed;
      }
    }
  }

  const base::UUID& shareID_;
  const ShareKey& key_;
  AESGCMSealer sealer_;
  std::vector<ShareCopy::Part> parts_;
  std::int64_t total_ = 0;
};

struct ShareCopyImages {
  std::vector<RecordingDetails::Image> kept;
  std::vector<ShareCopy::Part> sealed;  // in the order of `kept`
};

// The images that go, each sealed at once. `before` is what the copy already holds: once the
// sealed total passes the limit the copy can only be refused, so no further image is read.
std::expected<ShareCopyImages, ShareCopy::Failure> shareCopyImages(const RecordRow& record,
                                                                   const std::vector<RecordingDetails::Image>& images,
                                                                   std::int64_t before, const base::UUID& shareID,
                                                                   const ShareKey& key) {
  ShareCopySealer sealer(shareID, key);
  ShareCopyImages result;
  const auto folder = std::filesystem::path(record.folderPath) / "images";
  for (const auto& image : images) {
    if (!isPlainFileName(image.fileName)) continue;
    const auto path = folder / image.fileName;
    std::error_code error;
    const auto onDisk = std::filesystem::file_size(path, error);
    if (error || onDisk > static_cast<std::uintmax_t>(ShareCopy::imageLimit)) continue;
    if (before + sealer.total() + static_cast<std::int64_t>(onDisk) + shareCopyOverhead > ShareCopy::limit)
      return std::unexpected(ShareCopy::Refusal::tooLarge);
    auto read = sealer.sealFile("image/" + lowerIDText(image.id), path);
    if (!read) return std::unexpected(read.error());
    if (*read == ShareCopyImageRead::skipped) continue;
    if (before + sealer.total() > ShareCopy::limit) return std::unexpected(ShareCopy::Refusal::tooLarge);
    result.kept.push_back(image);
  }
  result.sealed = sealer.take();
  return result;
}

ShareManifest::Part shareCopyEntry(std::string name, ShareManifest::Part::Kind kind, std::int64_t size,
                                   std::string formatKind, std::int64_t formatVersion) {
  return {std::move(name), kind, size, std::move(formatKind), formatVersion};
}

}  // namespace

std::int64_t ShareCopy::size() const {
  std::int64_t total = 0;
  for (const auto& part : parts) total += static_cast<std::int64_t>(part.sealed.size());
  return total;
}

bool ShareCopy::isFinal(const RecordRow& record) {
  if (record.state == RecordRow::State::waiting || record.state == RecordRow::State::transcribing) return false;
  auto head = shareCopyTranscript(record);
  return head && head->completed;
}

RecordingDetails ShareCopy::trimmed(RecordingDetails details, bool images) {
  std::erase_if(details.attendees, [](const auto& attendee) { return attendee.deletedAt.has_value(); });
  details.marks.clear();
  details.cuts.clear();
  details.tracks.clear();
  details.sourcesAtStart.clear();
  details.sourceSwitches.clear();
  details.systemEvents.clear();
  details.errors.clear();
  details.extensions.clear();
  details.firstSoundOffset.reset();
  details.maximumReachedAt.reset();
  details.maximumSeconds.reset();
  details.transcribeRequestedAt.reset();
  details.screen.reset();
  details.camera.reset();
  details.file.reset();
  details.joins.reset();
  details.screenshotsRead = 0;
  details.attendeesFromScreenshots = 0;
  if (!images) details.images.clear();
  return details;
}

std::expected<ShareCopy, ShareCopy::Failure> ShareCopy::make(const RecordRow& record, bool images, ShareKind shareKind,
                                                             const ShareManifest::Sender& sender, bool asksOngoing,
                                                             const base::UUID& userID, const marlowgate::Timestamp& now,
                                                             const base::UUID& shareID, const ShareKey& key) {
  if (!isFinal(record)) return std::unexpected(Refusal::transcriptNotFinal);
  auto loaded = marlowgate::VersionedFile::read(std::filesystem::path(record.folderPath) / "details.json",
                                                FileKinds::recordingDetails());
  if (!loaded) return std::unexpected(Refusal::unreadable);
  // Sealed as it is read here: a transcript written after the check above is still this one.
  auto transcript = shareCopyTranscript(record);
  if (!transcript || transcript->formatVersion > FileKinds::transcript().currentVersion)
    return std::unexpected(Refusal::unreadable);
  if (static_cast<std::int64_t>(transcript->data.size()) > documentLimit) return std::unexpected(Refusal::unreadable);

  auto details = trimmed(std::move(loaded->record), images);
  const std::int64_t fixedParts = static_cast<std::int64_t>(transcript->data.size()) + 2 * shareCopyOverhead;
  auto kept = shareCopyImages(record, details.images, fixedParts, shareID, key);
  if (!kept) return std::unexpected(kept.error());
  details.images = std::move(kept->kept);

  const auto& detailsKind = FileKinds::detailsKind(details);
  auto encoded = marlowgate::VersionedFile::encode(details, detailsKind, loaded->envelope.userID);
  if (!encoded || static_cast<std::int64_t>(encoded->size()) > documentLimit)
    return std::unexpected(Refusal::unreadable);

  ShareCopySealer sealer(shareID, key);
  ShareManifest manifest{shareID, shareKind, sender, record.id, asksOngoing, now, {}};
  if (auto failed = sealer.seal("details", base::bytesOf(*encoded))) return std::unexpected(*failed);
  manifest.parts.push_back(shareCopyEntry("details", ShareManifest::Part::Kind::details, sealer.lastSize(),
                                          detailsKind.name, detailsKind.currentVersion));
  if (auto failed = sealer.seal("transcript", transcript->data)) return std::unexpected(*failed);
  manifest.parts.push_back(shareCopyEntry("transcript", ShareManifest::Part::Kind::transcript, sealer.lastSize(),
                                          FileKinds::transcript().name, transcript->formatVersion));
  for (const auto& part : kept->sealed)
    manifest.parts.push_back(shareCopyEntry(part.name, ShareManifest::Part::Kind::image,
                                            static_cast<std::int64_t>(part.sealed.size()), "image", 1));

  auto encodedManifest = marlowgate::VersionedFile::encode(manifest, ShareManifest::kind(), userID);
  if (!encodedManifest) return std::unexpected(Refusal::unreadable);
  auto sealedManifest =
      ShareCipher::seal(base::bytesOf(*encodedManifest), shareID, "manifest", key, AESGCM::randomNonce());
  if (!sealedManifest) return std::unexpected(sealedManifest.error());

  ShareCopy copy{shareID, key, std::move(manifest), {}};
  copy.parts.push_back({"manifest", std::move(*sealedManifest)});
  for (auto& part : sealer.take()) copy.parts.push_back(std::move(part));
  for (auto& part : kept->sealed) copy.parts.push_back(std::move(part));
  if (copy.size() > limit) return std::unexpected(Refusal::tooLarge);
  return copy;
}

}  // namespace tallowmere
