/*
 * Trims names, and composes or compares them in NFC by way of ICU strings, so that different
 * encodings of the same letter can match.
 */
#include "core/Transcript/NameText.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "core/Formatting/UnicodeText.hpp"
#include "core/Formatting/WhiteSpaceTrim.hpp"

namespace tallowmere::NameText {

std::string trimmed(std::string_view text) { return trimmedOfWhiteSpace(text); }

std::string composed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // When ICU fails here or below, the text comes back unchanged rather than empty.
  if (U_FAILURE(status)) return std::string(text);
  auto normal = nfc->normalize(unicode(text), status);
  if (U_FAILURE(status)) return std::string(text);
  return utf8(normal);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  // Equal bytes need no ICU, so this answer holds even when the normalizer cannot be had.
  if (a == b) return true;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return false;
  // Both calls share one status: a failure in the first makes the second do nothing, and one check
  // covers both.
  auto left = nfc->normalize(unicode(a), status);
  auto right = nfc->normalize(unicode(b), status);
  return U_SUCCESS(status) && left == right;
}

}  // namespace tallowmere::NameText
