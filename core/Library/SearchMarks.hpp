#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tallowmere {

// Where the words of a search lie in a line's text, so that the open record marks what the search
// found in it. The transcripts' index matches whole words whatever their case or accents, and so
// does this: a word is a run of letters, digits and combining marks, and every word of the line
// equal (folded) to a word of the search is marked.
struct SearchMark {
  int start = 0;  // in UTF-16 code units of the text, so it indexes a laid-out string directly
  int length = 0;
  bool operator==(const SearchMark&) const = default;
};

namespace SearchMarks {

// The marks of `search` in `text`, in the order of the text; none for a search of blanks only.
std::vector<SearchMark> in(std::string_view text, std::string_view search);

}  // namespace SearchMarks

}  // namespace tallowmere
