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

  // What the folder holds: a digest of the names in it with their kinds (a track or an image
  // folder come or gone), and one of each of the same documents ("-" for one missing or
  // unreadable). A folder copied elsewhere (another place, another computer) has new identities
  // and times but the same contents, so where the stamps differ these say whether anything was
  // written. Taken, like the stamp, before the documents are read.
  static std::string contents(const RecordFolderListing& listing);

  // What a reader of the documents knew of a folder when it last read them.
  struct Known {
    std::string stamp;
    std::string contents;  // empty when not taken
    bool operator==(const Known&) const = default;
  };
};

}  // namespace tallowmere
