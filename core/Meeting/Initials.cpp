#include "core/Meeting/Initials.hpp"
#include "core/Formatting/UnicodeText.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace tallowmere::Initials {
namespace {

bool isSpace(UChar32 c) { return u_isUWhiteSpace(c); }

// The first grapheme of a word, so "É" written as E and a combining accent stays whole.
icu::UnicodeString firstCharacter(const icu::UnicodeString& word) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> graphemes(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return word.tempSubString(0, word.moveIndex32(0, 1));
  graphemes->setText(word);
  const int32_t end = graphemes->following(0);
  return word.tempSubString(0, end == icu::BreakIterator::DONE ? word.length() : end);
}

}  // namespace

std::string of(std::string_view name) {
  const auto wide = unicode(name);
  icu::UnicodeString initials;
  int words = 0;
  int32_t i = 0;
  while (i < wide.length() && words < 2) {
    while (i < wide.length() && isSpace(wide.char32At(i))) i = wide.moveIndex32(i, 1);
    if (i >= wide.length()) break;
    int32_t end = i;
    while (end < wide.length() && !isSpace(wide.char32At(end))) end = wide.moveIndex32(end, 1);
    initials.append(firstCharacter(wide.tempSubString(i, end - i)));
    ++words;
    i = end;
  }
  initials.toUpper(icu::Locale::getRoot());
  return utf8(initials);
}

}  // namespace tallowmere::Initials
