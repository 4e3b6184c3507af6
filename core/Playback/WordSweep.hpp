#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tallowmere {

// Which word of the playing turn is heard at the playhead. A transcript times only its segments
// (a few words to a sentence), so each segment's words share its time in equal parts.
namespace WordSweep {

// One timed stretch of the playing turn: a segment's start, end and number of words.
struct Part {
  double start = 0;
  double end = 0;
  std::int64_t words = 0;
  bool operator==(const Part&) const = default;
};

// A word of a text as UTF-8 byte offsets: from its first byte to just after its last.
struct WordRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const WordRange&) const = default;
};

// The index of the word heard at `seconds`, counted over all the parts' words from 0. Before a
// stretch begins (also in a pause between two) its first word; after the last its last word; 0
// when no part has words. One pass, no allocation: it runs on every move of the playhead.
std::int64_t index(double seconds, std::span<const Part> parts);

// The words of a text: maximal runs of characters (user-perceived ones) that are not white space.
std::vector<WordRange> wordRanges(std::string_view text);
// The number of `wordRanges` of a text.
std::int64_t count(std::string_view text);

}  // namespace WordSweep
}  // namespace tallowmere
