#include "core/ServiceRules/ReportWords.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace tallowmere::ReportWords {

std::string trimmed(std::string_view text) {
  const icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  int32_t start = 0, end = unicode.length();
  while (start < end && u_isUWhiteSpace(unicode.char32At(start))) start = unicode.moveIndex32(start, 1);
  while (end > start) {
    const int32_t before = unicode.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(unicode.char32At(before))) break;
    end = before;
  }
  std::string out;
  unicode.tempSubStringBetween(start, end).toUTF8String(out);
  return out;
}

std::optional<std::string> firstWords(std::string_view text, std::size_t count) {
  const std::string kept = trimmed(text);
  if (kept.empty()) return std::nullopt;
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(kept);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return kept;  // without break rules the whole text stands
  characters->setText(unicode);
  int32_t end = characters->first();
  for (std::size_t taken = 0; taken < count; ++taken) {
    const int32_t next = characters->next();
    if (next == icu::BreakIterator::DONE) break;
    end = next;
  }
  std::string out;
  unicode.tempSubStringBetween(0, end).toUTF8String(out);
  return out;
}

}  // namespace tallowmere::ReportWords
