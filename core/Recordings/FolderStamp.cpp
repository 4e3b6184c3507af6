#include "core/Recordings/FolderStamp.hpp"

#include <sys/stat.h>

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
  if (!listing.kindOf(name)) return "-";
  struct stat info {};
  if (::lstat((listing.folder() / name).c_str(), &info) != 0) return "-";
  return FolderStamp::entry(info, false);
}

}  // namespace

std::string FolderStamp::entry(const struct ::stat& info, bool withChangeTime) {
  auto text =
      std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" + folderStampNanoseconds(info.st_mtim);
  if (withChangeTime) text += ":" + folderStampNanoseconds(info.st_ctim);
  return text;
}

std::string FolderStamp::of(const RecordFolderListing& listing) {
  auto stamp = listing.ownStampEntry();
  for (const char* name :
       {DetailsStore::fileName, ResultStore::fileName, TranscriptStore::fileName, SavedTranscriptFile::fileName})
    stamp += " " + folderStampDocument(listing, name);
  return stamp;
}

}  // namespace tallowmere
