/*
 * Splits the search and the text into words with the same walker and folds both alike, then marks
 * each text word found in the set of search words.
 */
#include "core/Library/SearchMarks.hpp"

#include <unicode/uchar.h>

#include <set>
#include <string>

#include "core/Formatting/UnicodeText.hpp"
#include "core/Meeting/MeetingText.hpp"

namespace tallowmere::SearchMarks {
namespace {

bool inWord(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK | U_GC_CO_MASK)) != 0; }

// Each word of the text with where it lies, in UTF-16 code units.
template <typename Each>
void eachWord(const icu::UnicodeString& text, Each each) {
  // Steps by whole code points while counting UTF-16 units, so a surrogate pair is never split. In
  // "red, blue" the second word is reported at 5 with length 4.
  int32_t at = 0;
  while (at < text.length()) {
    if (!inWord(text.char32At(at))) {
      at = text.moveIndex32(at, 1);
      continue;
    }
    const int32_t start = at;
    while (at < text.length() && inWord(text.char32At(at))) at = text.moveIndex32(at, 1);
    // Only the compared word is folded; start and length are taken from the unfolded text, so the
    // marks fit what is shown even if folding changes the length.
    each(MeetingText::folded(utf8(text.tempSubStringBetween(start, at))), start, at - start);
  }
}

}  // namespace

std::vector<SearchMark> in(std::string_view text, std::string_view search) {
  std::set<std::string> sought;
  eachWord(unicode(search), [&](std::string folded, int32_t, int32_t) { sought.insert(std::move(folded)); });
  std::vector<SearchMark> marks;
  if (sought.empty()) return marks;
  eachWord(unicode(text), [&](const std::string& folded, int32_t start, int32_t length) {
    if (sought.contains(folded)) marks.push_back({start, length});
  });
  return marks;
}

}  // namespace tallowmere::SearchMarks
