#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"

namespace tallowmere {

// The words of every record that a search typed over the records list looks in: its title and
// the names of its people, with letter case and accents folded away. Made once per store
// snapshot, so each key typed only compares folded texts; a new snapshot folds again only the
// records whose title or people changed. What was said in a record is searched by the store's
// full-text index instead (`LibraryStoreReads::searchTranscripts`).
class LibrarySearch {
 public:
  // The words of a search text, folded; none when it holds nothing but blanks.
  static std::vector<std::string> words(std::string_view text);

  // Makes the words of the snapshot's records anew, unless they were made from this version.
  void index(const RecordStoreSnapshot& snapshot, std::int64_t version);
  bool isIndexed() const { return version_.has_value(); }
  // The records whose title and people hold every one of the folded words, each anywhere in a word.
  std::vector<base::UUID> find(const std::vector<std::string>& words) const;

 private:
  struct Words {
    base::UUID id;
    std::string text;    // the title, then each person's name on a line of its own
    std::string folded;  // the text folded
  };
  std::optional<std::int64_t> version_;
  std::vector<Words> records_;  // by id
};

}  // namespace tallowmere
