/*
 * Maps a playback time to a word's index and cuts UTF-8 text into words, with ICU deciding where
 * characters begin and what is white space. `wordRanges` asks `isWhitespace` about each offset
 * from `characterStarts`, and `count` is the size of its result. `index` reads only the parts'
 * numbers, and nothing is kept between calls.
 */
#include "core/Playback/WordSweep.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tallowmere::WordSweep {

std::int64_t index(double seconds, std::span<const Part> parts) {
  std::size_t last = parts.size();  // the last part with words
  for (std::size_t i = parts.size(); i-- > 0;)
    if (parts[i].words > 0) {
      last = i;
      break;
    }
  std::int64_t before = 0;
  const Part* found = nullptr;
  // The last part with words takes whatever time the earlier ones refuse, so a time past the end,
  // or NaN, still lands in a part. With 0 to 2 s of 4 words and 3 to 5 s of 2, a time of 2.5 adds
  // 4 to `before`, and its negative fraction then gives word 0: index 4.
  for (std::size_t i = 0; i < parts.size() && !found && last < parts.size(); ++i) {
    const Part& part = parts[i];
    if (part.words <= 0) continue;
    if (i == last || seconds < part.end)
      found = &part;
    else
      before += part.words;
  }
  if (!found) return 0;
  const double span = found->end - found->start;
  // A part of no length gives its first word instead of a division by zero.
  const double fraction = span > 0 ? (seconds - found->start) / span : 0;
  const double k = std::floor(double(found->words) * fraction);
  // Not `k <= 0` alone: a time that is not a number must not reach the integer conversion.
  const std::int64_t word = !(k > 0) ? 0 : std::int64_t(std::min(k, double(found->words - 1)));
  return before + word;
}

namespace {

// The Unicode white-space property of the character's first code point.
bool isWhitespace(std::string_view text, std::size_t start) {
  // Ill-formed UTF-8 leaves `first` negative and so counts as part of a word.
  std::int32_t offset = std::int32_t(start);
  UChar32 first = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, std::int32_t(text.size()), first);
  return first >= 0 && u_isUWhiteSpace(first);
}

// The byte offsets at which the text's user-perceived characters start, and its end.
std::vector<std::size_t> characterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  UText* utext = utext_openUTF8(nullptr, text.data(), std::int64_t(text.size()), &status);
  if (U_FAILURE(status) || !breaks) {
    utext_close(utext);
    for (std::size_t i = 0; i <= text.size(); ++i) starts.push_back(i);  // one byte, one character
    return starts;
  }
  breaks->setText(utext, status);
  for (std::int32_t at = breaks->first(); at != icu::BreakIterator::DONE; at = breaks->next())
    starts.push_back(std::size_t(at));  // UTF-8 UText indices are byte offsets
  utext_close(utext);
  if (starts.empty() || starts.back() != text.size()) starts.push_back(text.size());
  return starts;
}

}  // namespace

std::vector<WordRange> wordRanges(std::string_view text) {
  std::vector<WordRange> ranges;
  if (text.empty()) return ranges;
  const auto starts = characterStarts(text);
  bool open = false;
  std::size_t wordStart = 0;
  // The last offset is the text's end, not a character, so it is not classified.
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    const bool white = isWhitespace(text, starts[i]);
    if (!white && !open) {
      open = true;
      wordStart = starts[i];
    } else if (white && open) {
      open = false;
      ranges.push_back({wordStart, starts[i]});
    }
  }
  if (open) ranges.push_back({wordStart, text.size()});
  return ranges;
}

std::int64_t count(std::string_view text) { return std::int64_t(wordRanges(text).size()); }

}  // namespace tallowmere::WordSweep
