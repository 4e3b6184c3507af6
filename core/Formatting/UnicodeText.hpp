#pragma once

// Conversions between our UTF-8 texts and ICU's UTF-16 ones; included by .cpp files only, since it
// brings in ICU.
#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace tallowmere {

inline std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

inline icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace tallowmere
