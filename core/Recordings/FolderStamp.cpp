/*
 * Describes a record folder in two texts that callers compare for equality. The stamp joins the
 * folder's own entry, taken from the listing, with an identity, size and time entry for each
 * document; the contents text joins a digest of the listed names and kinds with a digest of each
 * document's bytes. Both go through the same table of documents in the same order, so a part's
 * position tells which document it belongs to.
 */
#include "core/Recordings/FolderStamp.hpp"

#include <sys/stat.h>

#include "base/Digest.hpp"
#include "base/Files.hpp"
#include "base/Hex.hpp"

#include "core/Formats/DetailsStore.hpp"
#include "core/Recordings/RecordFolderListing.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere {

namespace {

std::string folderStampNanoseconds(const struct timespec& at) {
  return std::to_string(at.tv_sec) + "." + std::to_string(at.tv_nsec);
}

// "-" for a missing entry: a document that appears changes the stamp too.
std::string folderStampDocument(const RecordFolderListing& listing, const char* name) {
  // The listing has the first word: a document that appeared after it was taken stands as missing
  // here, and the next stamp will differ.
  if (!listing.kindOf(name)) return "-";
  struct stat info {};
  if (::lstat((listing.folder() / name).c_str(), &info) != 0) return "-";
  return FolderStamp::entry(info, false);
}

// The four documents a stamp looks at, in its order.
constexpr const char* stampedDocuments[] = {DetailsStore::fileName, ResultStore::fileName, TranscriptStore::fileName,
                                            SavedTranscriptFile::fileName};

// Only a plain file: a document reached through a link is not the folder's own.
std::string documentDigest(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) return "-";
  const auto bytes = base::files::readFile(file);
  if (!bytes) return "-";
  const auto digest = base::digest::sha256(*bytes);
  return digest ? base::hex::encode(*digest) : "-";
}

}  // namespace

std::string FolderStamp::entry(const struct ::stat& info, bool withChangeTime) {
  // Inode 12, size 340 and a modification 5 s and 7 ns after the epoch give "12:340:5.7". The
  // nanoseconds are not padded, so the text is for comparing, not for reading back as a decimal.
  auto text =
      std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" + folderStampNanoseconds(info.st_mtim);
  if (withChangeTime) text += ":" + folderStampNanoseconds(info.st_ctim);
  return text;
}

std::string FolderStamp::of(const RecordFolderListing& listing) {
  auto stamp = listing.ownStampEntry();
  for (const char* name : stampedDocuments) stamp += " " + folderStampDocument(listing, name);
  return stamp;
}

std::string FolderStamp::contents(const RecordFolderListing& listing) {
  std::string names;
  for (const auto& [name, kind] : listing.entries()) {
    // A file name cannot contain a zero byte, so ending each name and kind with one keeps two
    // different listings from running together into the same bytes. The kind goes in as its
    // position in the enum, so reordering `Kind` would change the digests.
    names += name;
    names += '\0';
    names += static_cast<char>('0' + static_cast<int>(kind));
    names += '\0';
  }
  const auto digest = base::digest::sha256(base::viewOf(names));
  std::string contents = digest ? base::hex::encode(*digest) : "-";
  for (const char* name : stampedDocuments) contents += " " + documentDigest(listing.folder() / name);
  return contents;
}

}  // namespace tallowmere
