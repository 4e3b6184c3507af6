#include "core/Meeting/MeetingText.hpp"

#include <unicode/uchar.h>

#include "core/Formatting/FoldedText.hpp"
#include "core/Formatting/UnicodeText.hpp"

namespace tallowmere::MeetingText {
namespace {

bool isTrimmed(UChar32 c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return u_charType(c) == U_SPACE_SEPARATOR;
  }
}

}  // namespace

std::string trimmed(std::string_view text) {
  const icu::UnicodeString wide = unicode(text);
  int32_t start = 0;
  int32_t end = wide.length();
  while (start < end && isTrimmed(wide.char32At(start))) start = wide.moveIndex32(start, 1);
  while (end > start) {
    const int32_t before = wide.moveIndex32(end, -1);
    if (!isTrimmed(wide.char32At(before))) break;
    end = before;
  }
  return utf8(wide.tempSubStringBetween(start, end));
}

std::string folded(std::string_view text) { return utf8(foldedText(text)); }

bool containsFolded(std::string_view text, std::string_view part) {
  return foldedText(text).indexOf(foldedText(part)) >= 0;
}

}  // namespace tallowmere::MeetingText
