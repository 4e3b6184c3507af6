#include "core/Formatting/WhiteSpaceTrim.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tallowmere {

std::string trimmedOf(std::string_view text, bool (*trims)(std::int32_t codePoint)) {
  // Walked in UTF-8 where it lies: no copy to UTF-16 and back for what is mostly a short name.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t begin = 0;
  while (begin < length) {
    std::int32_t next = begin;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !trims(c)) break;
    begin = next;
  }
  std::int32_t end = length;
  while (end > begin) {
    std::int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, begin, previous, c);
    if (c < 0 || !trims(c)) break;
    end = previous;
  }
  return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::string trimmedOfWhiteSpace(std::string_view text) {
  return trimmedOf(text, [](std::int32_t c) { return static_cast<bool>(u_isUWhiteSpace(c)); });
}

}  // namespace tallowmere
