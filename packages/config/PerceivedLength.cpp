/*
 * Counts the characters a reader sees by walking ICU's character break iterator over the UTF-8
 * bytes, and answers the byte count when ICU fails.
 */
#include "packages/config/PerceivedLength.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace marlowgate {

namespace {
struct TextClose {
  void operator()(UText* text) const { utext_close(text); }
};
struct BreakClose {
  void operator()(UBreakIterator* breaks) const { ubrk_close(breaks); }
};
}  // namespace

std::size_t perceivedLength(std::string_view utf8) {
  if (utf8.empty()) return 0;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, TextClose> text(
      utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status));
  // ICU calls do nothing once status holds a failure, so the one check below covers both opening
  // calls.
  std::unique_ptr<UBreakIterator, BreakClose> breaks(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (U_FAILURE(status)) return utf8.size();  // never shorter than it is: a long text stays refused
  ubrk_setUText(breaks.get(), text.get(), &status);
  if (U_FAILURE(status)) return utf8.size();
  std::size_t count = 0;
  // Offset 0 is a boundary but closes no character; "ab" then has boundaries 1 and 2 and counts 2.
  ubrk_first(breaks.get());
  while (ubrk_next(breaks.get()) != UBRK_DONE) ++count;
  return count;
}

}  // namespace marlowgate
