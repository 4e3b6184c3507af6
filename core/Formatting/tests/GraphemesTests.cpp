#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Formatting/Graphemes.hpp"
#include "core/Formatting/UnicodeText.hpp"

namespace tallowmere {
namespace {

std::vector<std::string> charactersOf(const std::string& text) {
  const icu::UnicodeString wide = unicode(text);
  std::vector<std::string> out;
  for (const Grapheme character : graphemesOf(wide))
    out.push_back(utf8(wide.tempSubStringBetween(character.start, character.limit)));
  return out;
}

struct CharactersCase {
  std::string text;
  std::vector<std::string> characters;
};

TEST(Graphemes, CutsATextWhereAPersonSeesACharacterEnd) {
  const std::vector<CharactersCase> cases = {
      {"", {}},
      {"Ann", {"A", "n", "n"}},
      {"e\u0301x", {"e\u0301", "x"}},                                        // a combining accent stays with its letter
      {"a\r\nb", {"a", "\r\n", "b"}},                                        // a carriage return and line feed are one
      {"\U0001F469\u200D\U0001F4BBo", {"\U0001F469\u200D\U0001F4BB", "o"}},  // a joined emoji is one
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {"\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"}},  // two flags
      {"\u1100\u1161\u11A8", {"\u1100\u1161\u11A8"}},  // Hangul jamo make one syllable
  };
  for (const auto& c : cases) EXPECT_EQ(charactersOf(c.text), c.characters) << c.text;
}

TEST(Graphemes, GivesUTF16OffsetsThatCoverTheWholeText) {
  const icu::UnicodeString text = unicode("a\U0001F600e\u0301");
  EXPECT_EQ(graphemesOf(text), (std::vector<Grapheme>{{0, 1}, {1, 3}, {3, 5}}));
}

TEST(Graphemes, KnowsWhereACharacterBegins) {
  const icu::UnicodeString text = unicode("e\u0301x");
  EXPECT_TRUE(isGraphemeBoundary(text, 0));
  EXPECT_FALSE(isGraphemeBoundary(text, 1));  // between the letter and its accent
  EXPECT_TRUE(isGraphemeBoundary(text, 2));
  EXPECT_TRUE(isGraphemeBoundary(text, 3));  // the end
}

// Each thread walks its own text with its own iterator: walks on two threads at once never see
// each other's text.
TEST(Graphemes, WalksTextsOnSeveralThreadsAtOnce) {
  const std::vector<std::string> texts = {"e\u0301e\u0301e\u0301", "abcdefghijklmnop", "\r\n\r\n"};
  std::vector<std::vector<std::string>> expected;
  for (const auto& text : texts) expected.push_back(charactersOf(text));
  std::vector<int> mismatches(texts.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < texts.size(); ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 2000; ++round)
        if (charactersOf(texts[i]) != expected[i]) ++mismatches[i];
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(texts.size(), 0));
}

}  // namespace
}  // namespace tallowmere
