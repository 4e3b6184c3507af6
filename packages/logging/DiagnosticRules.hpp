#pragma once

#include <string_view>

namespace marlowgate::diagnostic_rules {

// The byte rules of the texts that may enter a diagnostics file. Each admits only the few
// ASCII characters that fixed vocabularies, version numbers and machine identifiers need, so a
// person's words (spaces, most punctuation, letters outside ASCII) never pass. The length is
// checked first, in bytes; then every byte, stopping at the first refused one.
bool token(std::string_view text);    // 1-64 bytes: a-z 0-9 _ .
bool version(std::string_view text);  // 1-64 bytes: A-Z a-z 0-9 + - .
bool machine(std::string_view text);  // 1-96 bytes: A-Z a-z 0-9 . , _ - @ =
bool value(std::string_view text);    // 1-64 bytes: A-Z a-z 0-9 . _ : + -

}  // namespace marlowgate::diagnostic_rules
