#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::ReportWords {

// The text without leading and trailing white space and line breaks (Unicode White_Space).
std::string trimmed(std::string_view text);
// The first `count` user-perceived characters of the trimmed text; none when it is blank.
std::optional<std::string> firstWords(std::string_view text, std::size_t count);

}  // namespace tallowmere::ReportWords
