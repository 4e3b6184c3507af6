#include "core/Meeting/MeetingText.hpp"

#include "core/Formatting/FoldedText.hpp"
#include "core/Formatting/UnicodeText.hpp"
#include "core/Formatting/WhiteSpaceTrim.hpp"

namespace tallowmere::MeetingText {

// Bytes that are not UTF-8 come back as U+FFFD, as the meeting's fields have always been read.
std::string trimmed(std::string_view text) { return utf8(unicode(trimmedOfWhiteSpace(text))); }

std::string folded(std::string_view text) { return utf8(foldedText(text)); }

bool containsFolded(std::string_view text, std::string_view part) {
  return foldedText(text).indexOf(foldedText(part)) >= 0;
}

}  // namespace tallowmere::MeetingText
