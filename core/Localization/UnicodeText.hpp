#pragma once

// Conversions between our UTF-8 texts and ICU's; included by .cpp files of this folder only.
#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace tallowmere::L10n {

inline std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

inline icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace tallowmere::L10n
