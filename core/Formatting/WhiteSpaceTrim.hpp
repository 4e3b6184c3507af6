#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowmere {

// The text without the code points at either end for which `trims` holds. What lies between stays
// as it is, bytes that are not UTF-8 included; such bytes end the trimming where they stand.
std::string trimmedOf(std::string_view text, bool (*trims)(std::int32_t codePoint));

// Without the Unicode white space and line breaks at either end (ICU's White_Space: tab, U+000A
// to U+000D, U+0085, U+2028, U+2029 and the space separators).
std::string trimmedOfWhiteSpace(std::string_view text);

}  // namespace tallowmere
