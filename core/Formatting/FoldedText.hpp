#pragma once

#include <string_view>

#include <unicode/unistr.h>

namespace tallowmere {

// Text as matching compares it: case-folded, decomposed and without combining marks, so that
// "Élodie" and "elodie" fold alike. Without the decomposition (an ICU failure) the marks stay.
icu::UnicodeString foldedText(std::string_view text);

}  // namespace tallowmere
