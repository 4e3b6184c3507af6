/*
 * Builds initials by walking the name in whole code points, cutting out up to two words and
 * keeping the first grapheme of each.
 */
#include "core/Meeting/Initials.hpp"
#include "core/Formatting/Graphemes.hpp"
#include "core/Formatting/UnicodeText.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <vector>

namespace tallowmere::Initials {
namespace {

bool isSpace(UChar32 c) { return u_isUWhiteSpace(c); }

// The first grapheme of a word, so "É" written as E and a combining accent stays whole.
icu::UnicodeString firstCharacter(const icu::UnicodeString& word) {
  const std::vector<Grapheme> characters = graphemesOf(word);
  return characters.empty() ? icu::UnicodeString() : word.tempSubString(0, characters.front().limit);
}

}  // namespace

std::string of(std::string_view name) {
  const auto wide = unicode(name);
  icu::UnicodeString initials;
  int words = 0;
  int32_t i = 0;
  while (i < wide.length() && words < 2) {
    while (i < wide.length() && isSpace(wide.char32At(i))) i = wide.moveIndex32(i, 1);
    // Only white space was left, so a trailing blank does not count as a word.
    if (i >= wide.length()) break;
    int32_t end = i;
    while (end < wide.length() && !isSpace(wide.char32At(end))) end = wide.moveIndex32(end, 1);
    initials.append(firstCharacter(wide.tempSubString(i, end - i)));
    ++words;
    i = end;
  }
  // The root locale keeps the result independent of the user's language: under Turkish rules "i"
  // would become a dotted capital. Upper-casing can also lengthen text, as "ß" becomes "SS".
  initials.toUpper(icu::Locale::getRoot());
  return utf8(initials);
}

}  // namespace tallowmere::Initials
