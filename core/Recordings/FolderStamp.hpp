#pragma once

#include <string>

struct stat;

namespace tallowmere {

class RecordFolderListing;

// What a record folder's documents look like from outside, without reading them: the folder's
// own change times, and the file identity, size and modification time of its details, the
// engine's result and both transcripts. Every document is written whole and renamed into place,
// so any write changes the folder's times and the document's identity; a stamp equal to the one
// taken when the documents were last read says they have not been written since.
//
// The text is kept in the record store between runs, so its form stays as it is: a stamp taken by
// a new version of the program matches one an earlier version kept.
struct FolderStamp {
  // Taken before the documents are read, so that a write that comes in between makes the next
  // stamp differ rather than being hidden behind this one. Only the documents the listing shows
  // are looked up; one it does not show stands as missing.
  static std::string of(const RecordFolderListing& listing);
  // One entry: identity, size and modification time, and the change time when asked.
  static std::string entry(const struct ::stat& info, bool withChangeTime);
};

}  // namespace tallowmere
