#include "core/Formatting/Graphemes.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tallowmere {
namespace {

// A character iterator for this thread, set on `text`: making one loads the break rules, so each
// thread keeps its own (an iterator holds the text it walks and may not be shared). Without the
// rules no text can be cut safely, so the program stops rather than cut names and files wrongly.
icu::BreakIterator& graphemeBreaks(const icu::UnicodeString& text) {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made) {
      std::fprintf(stderr, "Graphemes: ICU has no grapheme break rules (%s)\n", u_errorName(status));
      std::abort();
    }
    return made;
  }();
  iterator->setText(text);
  return *iterator;
}

}  // namespace

std::vector<Grapheme> graphemesOf(const icu::UnicodeString& text) {
  std::vector<Grapheme> out;
  icu::BreakIterator& iterator = graphemeBreaks(text);
  std::int32_t start = iterator.first();
  for (std::int32_t limit = iterator.next(); limit != icu::BreakIterator::DONE; limit = iterator.next()) {
    out.push_back({start, limit});
    start = limit;
  }
  return out;
}

bool isGraphemeBoundary(const icu::UnicodeString& text, std::int32_t offset) {
  return graphemeBreaks(text).isBoundary(offset);
}

}  // namespace tallowmere
