#pragma once

#include <filesystem>
#include <string>

namespace tallowmere {

// What a record folder's documents look like from outside, without reading them: the folder's
// own change times, and the file identity, size and modification time of its details, the
// engine's result and both transcripts. Every document is written whole and renamed into place,
// so any write changes the folder's times and the document's identity; a stamp equal to the one
// taken when the documents were last read says they have not been written since.
struct FolderStamp {
  // Taken before the documents are read, so that a write that comes in between makes the next
  // stamp differ rather than being hidden behind this one.
  static std::string of(const std::filesystem::path& recordFolder);
};

}  // namespace tallowmere
