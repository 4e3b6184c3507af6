/*
 * Checks which word belongs to a playback time, how text is cut into words, and where steps
 * between turns land. All of it runs on tables of plain values, so a case can be added without any
 * setup. Word indices count on across stretches, and word ranges are byte offsets into UTF-8 text
 * with the end left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/Playback/TurnStarts.hpp"
#include "core/Playback/WordSweep.hpp"

namespace tallowmere {
namespace {

using Part = WordSweep::Part;

// A part holds its begin, its end and its number of words; word is the expected index over all
// parts together.
struct SweepCase {
  const char* name;
  std::vector<Part> parts;
  double seconds;
  std::int64_t word;
};

TEST(WordSweep, EachStretchSpreadsItsWordsEvenlyOverItsTime) {
  const std::vector<Part> twoStretches{{0, 4, 4}, {5, 7, 2}};
  // At 6 s the second stretch, 5 to 7 with two words, is half over: its word 1 plus the four words
  // before it gives 5. A stretch without time cannot be divided, so at 10 s {3, 3, 4} gives its
  // first word, 2, and not its last.
  const std::vector<SweepCase> cases{
      {"start of the first stretch", twoStretches, 0, 0},
      {"second quarter", twoStretches, 1.9, 1},
      {"just before the first stretch ends", twoStretches, 3.99, 3},
      {"pause between stretches marks the next one's first word", twoStretches, 4.5, 4},
      {"middle of the second stretch", twoStretches, 6, 5},
      {"after the last stretch keeps its last word", twoStretches, 9, 5},
      {"before the first stretch begins", {{2, 4, 3}}, 1, 0},
      {"a stretch without time gives its first word, also when last", {{0, 2, 2}, {3, 3, 4}}, 10, 2},
      {"no part has words", {{0, 2, 0}, {2, 4, 0}}, 3, 0},
      {"no parts at all", {}, 3, 0},
      {"stretches without words are passed over", {{0, 1, 2}, {1, 2, 0}, {2, 4, 2}}, 3.5, 3},
      {"a time that is not a number gives the stretch's first word",
       {{0, 2, 2}},
       std::numeric_limits<double>::quiet_NaN(),
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(WordSweep::index(c.seconds, c.parts), c.word) << c.name;
}

TEST(WordSweep, TheWordNeverGoesBackAsTheTimeGrows) {
  // The parts hold 3 + 1 + 5 + 7 = 16 words, so indices stay below 16 and end at 15. They include
  // a late begin, gaps and a stretch without time, the places where an index could slip back.
  const std::vector<Part> parts{{0.5, 1.7, 3}, {1.7, 1.7, 1}, {2, 2.1, 5}, {4, 9, 7}};
  std::int64_t last = 0;
  for (double t = 0; t < 12; t += 0.01) {
    const auto word = WordSweep::index(t, parts);
    ASSERT_GE(word, last) << "at " << t;
    ASSERT_LT(word, 16) << "at " << t;
    last = word;
  }
  EXPECT_EQ(last, 15);
}

struct WordsCase {
  const char* name;
  std::string text;
  std::vector<WordSweep::WordRange> ranges;
};

TEST(WordSweep, WordsAreRunsOfCharactersThatAreNotWhiteSpace) {
  // Offsets count bytes, not characters: the no-break space takes two, so "b" after it begins at
  // 3, and the four letters of the accented first word end at 5.
  const std::vector<WordsCase> cases{
      {"runs of spaces around and between", "   two    words  ", {{3, 6}, {10, 15}}},
      {"empty", "", {}},
      {"white space only", " \t\n ", {}},
      {"a line break alone separates", "two\nwords", {{0, 3}, {4, 9}}},
      {"a no-break space is white space", "a\u00a0b", {{0, 1}, {3, 4}}},
      {"accented letters stay in their word", "caf\u00e9 na\u0131ve", {{0, 5}, {6, 12}}},
      // A mark after a space belongs to the space's character, which is white space.
      {"a combining mark joins the space before it", "a \u0301b", {{0, 1}, {4, 5}}},
      {"a combining mark after a letter stays in the word", "e\u0301 x", {{0, 3}, {4, 5}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordSweep::wordRanges(c.text), c.ranges) << c.name;
    // The count must agree with the number of ranges, or word indices would not match the words in
    // the text.
    EXPECT_EQ(WordSweep::count(c.text), std::int64_t(c.ranges.size())) << c.name;
  }
}

TEST(TurnStarts, StepsBackPastATurnJustBegunAndForwardPastThePlayhead) {
  const std::vector<double> starts{0, 10, 20};
  struct Case {
    double seconds;
    double previous;
    std::optional<double> next;
  };
  // Going back looks for a start at least half a second behind: 20.3 gives 10, but 20.6 gives 20.
  // Going forward needs a start more than a thousandth ahead, so 9.9995 skips 10 and 9.9985 does
  // not. Before any start, as at -3, both directions give 0.
  const std::vector<Case> cases{
      {20.3, 10, std::nullopt},  // within half a second of a start: the turn before it
      {20.6, 20, std::nullopt}, {0.4, 0, 10}, {10, 0, 20},
      {9.9995, 0, 20},  // a start within a thousandth after the playhead is not the next one
      {9.9985, 0, 10},          {-3, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TurnStarts::previous(c.seconds, starts), c.previous) << c.seconds;
    EXPECT_EQ(TurnStarts::next(c.seconds, starts), c.next) << c.seconds;
  }
  // With no turns, going back still leads to the beginning, while going forward has no target.
  EXPECT_EQ(TurnStarts::previous(5, {}), 0);
  EXPECT_EQ(TurnStarts::next(5, {}), std::nullopt);
}

}  // namespace
}  // namespace tallowmere
