#pragma once

#include <cstddef>
#include <string_view>

namespace marlowgate {

// The number of characters a person sees in a UTF-8 text (extended grapheme clusters), so that an
// emoji made of several code points counts once. Invalid UTF-8 counts each replacement once.
std::size_t perceivedLength(std::string_view utf8);

}  // namespace marlowgate
