#include "core/Recordings/FolderStamp.hpp"

#include <sys/stat.h>

#include "core/Formats/DetailsStore.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere {

namespace {

std::string folderStampNanoseconds(const struct timespec& at) {
  return std::to_string(at.tv_sec) + "." + std::to_string(at.tv_nsec);
}

// "-" for a missing entry: a document that appears changes the stamp too.
std::string folderStampEntry(const std::filesystem::path& path, bool withChangeTime) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "-";
  auto text = std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
              folderStampNanoseconds(info.st_mtim);
  if (withChangeTime) text += ":" + folderStampNanoseconds(info.st_ctim);
  return text;
}

}  // namespace

std::string FolderStamp::of(const std::filesystem::path& recordFolder) {
  auto stamp = folderStampEntry(recordFolder, true);
  for (const char* name : {DetailsStore::fileName, ResultStore::fileName, TranscriptStore::fileName,
                           SavedTranscriptFile::fileName})
    stamp += " " + folderStampEntry(recordFolder / name, false);
  return stamp;
}

}  // namespace tallowmere
