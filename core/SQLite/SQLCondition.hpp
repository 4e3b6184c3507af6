#pragma once

#include <cstddef>
#include <string_view>

namespace tallowmere {

// The text after WHERE in a reader's statement. It can only be made from a literal written in the
// source, so nothing that arrives at run time can become SQL text: outside values go to "?" marks.
class SQLCondition {
 public:
  template <std::size_t N>
  consteval SQLCondition(const char (&literal)[N]) : text_(literal, N - 1) {}
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

}  // namespace tallowmere
