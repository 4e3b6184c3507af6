#pragma once

#include <string>
#include <string_view>

namespace tallowmere::markdown {

// Titles, names and spoken words are outside text: in a transcript document they must read as the
// words they are, never as markup. Every character that can open or close a CommonMark construct
// in the middle of a line gets a backslash: emphasis and strike-through, code, links and images,
// HTML and autolinks, entity references, a heading's closing hashes, and the backslash itself
// (which would otherwise escape the colon after a name).
std::string escaped(std::string_view text);

// The text again without the backslashes `escaped` put in. Only for the program's own Markdown,
// where every backslash before such a character is such an escape.
std::string unescaped(std::string_view text);

}  // namespace tallowmere::markdown
