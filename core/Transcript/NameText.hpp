#pragma once

#include <string>
#include <string_view>

namespace tallowmere::NameText {

// Removes Unicode white space and line breaks at both ends.
std::string trimmed(std::string_view text);

// The text in canonical composed form (NFC); invalid UTF-8 reads as U+FFFD.
std::string composed(std::string_view text);

// Equal as canonically equivalent Unicode: a precomposed letter equals the letter with a combining mark.
bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace tallowmere::NameText
