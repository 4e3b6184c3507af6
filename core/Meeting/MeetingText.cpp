#include "core/Meeting/MeetingText.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tallowmere::MeetingText {
namespace {

bool isTrimmed(UChar32 c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
      return true;
    default:
      return u_charType(c) == U_SPACE_SEPARATOR;
  }
}

icu::UnicodeString utf16(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Case-folded, decomposed, without combining marks.
icu::UnicodeString foldedWide(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString wide = utf16(text);
  wide.foldCase();
  icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(wide, status) : wide;
  if (U_FAILURE(status)) decomposed = wide;
  icu::UnicodeString out;
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
  }
  return out;
}

}  // namespace

std::string trimmed(std::string_view text) {
  const icu::UnicodeString wide = utf16(text);
  int32_t start = 0;
  int32_t end = wide.length();
  while (start < end && isTrimmed(wide.char32At(start))) start = wide.moveIndex32(start, 1);
  while (end > start) {
    const int32_t before = wide.moveIndex32(end, -1);
    if (!isTrimmed(wide.char32At(before))) break;
    end = before;
  }
  std::string out;
  wide.tempSubStringBetween(start, end).toUTF8String(out);
  return out;
}

std::string folded(std::string_view text) {
  std::string out;
  foldedWide(text).toUTF8String(out);
  return out;
}

bool containsFolded(std::string_view text, std::string_view part) {
  return foldedWide(text).indexOf(foldedWide(part)) >= 0;
}

}  // namespace tallowmere::MeetingText
