#pragma once

#include <string>
#include <string_view>

namespace tallowmere::MeetingText {

// Without leading and trailing white space and line breaks (the Unicode space separators, tab,
// U+000A to U+000D, U+0085, U+2028, U+2029); inner runs stay as they are.
std::string trimmed(std::string_view text);

// The text with letter case and accents folded away (case-folded, decomposed, without combining
// marks), as UTF-8: two texts that differ only in those compare equal.
std::string folded(std::string_view text);

// Whether `part` lies anywhere in `text` once both have letter case and accents folded away.
bool containsFolded(std::string_view text, std::string_view part);

}  // namespace tallowmere::MeetingText
