/*
 * Cuts a text to its first grapheme clusters with ICU, counting on UTF-16 text and answering in
 * UTF-8.
 */
#include "core/ServiceRules/ReportWords.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

#include "core/Formatting/UnicodeText.hpp"
#include "core/Formatting/WhiteSpaceTrim.hpp"

namespace tallowmere::ReportWords {

std::optional<std::string> firstWords(std::string_view text, std::size_t count) {
  const std::string kept = trimmedOfWhiteSpace(text);
  if (kept.empty()) return std::nullopt;
  const icu::UnicodeString wide = unicode(kept);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return utf8(wide);  // without break rules the whole text stands
  characters->setText(wide);
  // `end` stays at the last boundary reached, so a text shorter than `count` comes back whole and
  // a `count` of 0 gives an empty string, not none. With "e", a combining accent and "x", a
  // `count` of 1 moves `end` from 0 to 2 and keeps the accent.
  int32_t end = characters->first();
  for (std::size_t taken = 0; taken < count; ++taken) {
    const int32_t next = characters->next();
    if (next == icu::BreakIterator::DONE) break;
    end = next;
  }
  return utf8(wide.tempSubStringBetween(0, end));
}

}  // namespace tallowmere::ReportWords
