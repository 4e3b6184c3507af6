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
  // A line of more words than are compared one by one, each said three times in different forms.
  std::string many, manyMade;
  for (int n = 0; n < 300; ++n) {
    const auto word = "w" + std::to_string(n);
    many += word + " ";
    manyMade += (n ? " " : "") + word;
  }
  for (int n = 299; n >= 0; --n) many += "W" + std::to_string(n) + ", w" + std::to_string(n) + " ";
  const std::vector<Case> cases{
      {"a line of hundreds of words, each three times", many + "\nw7 w7", manyMade + "\nw7"},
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
