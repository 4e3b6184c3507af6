#pragma once

#include <cstddef>
#include <string_view>

namespace marlowgate {

// A text written into the program's source. Its only constructor runs while the program is
// built (consteval), so a text made at run time (a person's words, a path, a message) cannot
// become one: that is what keeps free text out of log lines and diagnostics.
class FixedText {
 public:
  consteval FixedText(const char* literal) : text_(literal) {}

  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

}  // namespace marlowgate
