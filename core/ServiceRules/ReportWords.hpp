#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::ReportWords {

// The first `count` user-perceived characters of the text without the white space at its ends
// (trimmedOfWhiteSpace); none when it is blank.
std::optional<std::string> firstWords(std::string_view text, std::size_t count);

}  // namespace tallowmere::ReportWords
