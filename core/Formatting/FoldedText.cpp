/*
 * Reduces text to a form that ignores case and accents by folding case, decomposing and dropping
 * non-spacing marks.
 */
#include "core/Formatting/FoldedText.hpp"
#include "core/Formatting/UnicodeText.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace tallowmere {

icu::UnicodeString foldedText(std::string_view text) {
  icu::UnicodeString wide = unicode(text);
  wide.foldCase();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  // Decomposing splits "é" into "e" and a separate mark, which the loop can then leave out.
  icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(wide, status) : wide;
  if (U_FAILURE(status)) decomposed = wide;
  icu::UnicodeString out;
  // Steps by whole code points, so a surrogate pair is read once.
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
  }
  return out;
}

}  // namespace tallowmere
