#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Store/Search/IndexTokens.hpp"

namespace {

using namespace tallowmere;

// The words of a text of many lines, made on the thread that reads a record's documents: folded
// as the tables fold them, each once a line, a line break where the text has one.
TEST(IndexTokens, WordsMadeAheadAreEachLinesFoldedWordsOnceOnAnyThread) {
  struct Case {
    const char* name;
    std::string text;
    std::string made;  // after the leading mark
  };
  const std::vector<Case> cases{
      {"one line", "Hello world", "hello world"},
      {"case, accents and punctuation", "Café, NAÏVE! don't", "cafe naive don t"},
      {"a word twice in a line, once in the next", "the cat the dog\nthe end", "the cat dog\nthe end"},
      {"lines without words", "\n...\nword\n", "\n\nword\n"},
      {"nothing at all", "", ""},
      {"letters beyond ASCII", "Ünïcödé 東京", "unicode 東京"},
  };
  for (const auto& c : cases) {
    const auto here = IndexTokens::wordsMadeAhead(c.text);
    ASSERT_TRUE(here) << c.name;
    EXPECT_EQ(*here, std::string(1, IndexTokens::madeAhead) + c.made) << c.name;
    std::optional<std::string> there;
    std::thread([&] { there = IndexTokens::wordsMadeAhead(c.text); }).join();
    EXPECT_EQ(there, here) << c.name;
  }
}

}  // namespace
