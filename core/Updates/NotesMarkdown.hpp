#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// Release notes as the windows show them: inline Markdown only (emphasis, strong emphasis, code
// spans, links), line breaks kept as written, block syntax ("# ", "- ") left as text. Links are
// kept only for https addresses; images are never loaded (their text stays as written). Text
// that does not parse (an unclosed marker) is refused, and the window shows it unchanged.
struct NotesMarkdown {
  struct Run {
    std::string text = {};
    bool emphasis = false;
    bool strong = false;
    bool code = false;
    std::string link = {};  // https address; empty for none
    bool operator==(const Run&) const = default;
  };

  static std::optional<std::vector<Run>> parse(std::string_view text);
};

}  // namespace tallowmere
