#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Library/SearchMarks.hpp"

namespace tallowmere {
namespace {

// What a mark covers, read back from the text's UTF-16 form.
std::vector<std::u16string> marked(const std::u16string& text, const std::vector<SearchMark>& marks) {
  std::vector<std::u16string> words;
  for (const auto& mark : marks) words.push_back(text.substr(mark.start, mark.length));
  return words;
}

// Every word of the search is marked wherever a whole word of the line equals it once case and
// accents are folded away, as the index matches; a part of a word is not a hit.
TEST(SearchMarks, WholeWordsOfTheSearchAreMarkedWhateverTheirCaseAndAccents) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string search;
    std::vector<std::u16string> marked;
  };
  const std::vector<Case> cases{
      {"one word, twice", u"The budget, and the BUDGET again.", "budget", {u"budget", u"BUDGET"}},
      {"every word of the search",
       u"Spring plans for the spring fair",
       "plans spring",
       {u"Spring", u"plans", u"spring"}},
      {"accents folded both ways", u"Le café de Zoë", "cafe zoe", {u"café", u"Zoë"}},
      {"a word typed with accents", u"cafe", "CAFÉ", {u"cafe"}},
      {"part of a word is no hit", u"budgets and the budgeting", "budget", {}},
      {"punctuation around the search", u"Q3: revenue (final)", "\"revenue\"", {u"revenue"}},
      {"numbers are words", u"room 101 or 1010", "101", {u"101"}},
      {"blanks only", u"anything at all", "  \n ", {}},
      {"no such word", u"anything at all", "nothing", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string utf8;
    for (char16_t unit : c.text) {
      // The fixtures stay in the Basic Multilingual Plane: one unit is one code point.
      const auto point = static_cast<unsigned>(unit);
      if (point < 0x80) {
        utf8 += static_cast<char>(point);
      } else if (point < 0x800) {
        utf8 += static_cast<char>(0xC0 | (point >> 6));
        utf8 += static_cast<char>(0x80 | (point & 0x3F));
      } else {
        utf8 += static_cast<char>(0xE0 | (point >> 12));
        utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (point & 0x3F));
      }
    }
    EXPECT_EQ(marked(c.text, SearchMarks::in(utf8, c.search)), c.marked);
  }
}

// Offsets count UTF-16 units, so a character outside the Basic Multilingual Plane before a hit
// moves it by two, as it does in the laid-out text.
TEST(SearchMarks, OffsetsAreInUTF16Units) {
  EXPECT_EQ(SearchMarks::in("\xF0\x9F\x98\x80 budget", "budget"), (std::vector<SearchMark>{{3, 6}}));
  EXPECT_EQ(SearchMarks::in("cafe\xCC\x81 ok", "CAFÉ"), (std::vector<SearchMark>{{0, 5}}))
      << "a decomposed accent stays inside its word";
}

}  // namespace
}  // namespace tallowmere
