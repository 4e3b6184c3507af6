#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "packages/logging/FixedText.hpp"

namespace marlowgate {

// A name or a word of the usage-event vocabulary: an event's name, a property's name, or a word a
// property carries. It can only be made from a text written in the source, so nothing assembled at
// run time (a title, a path, a person's name) can reach an event through it. The text's form is
// never examined: each keeps the form it was written in.
class EventToken {
 public:
  template <std::size_t N>
  consteval EventToken(const char (&literal)[N]) : text_(literal, N - 1) {}
  // From a text of a table written in the source (a list's words, an error's code).
  constexpr explicit EventToken(FixedText fixed) : text_(fixed.text()) {}

  constexpr std::string_view text() const { return text_; }

  friend constexpr bool operator==(const EventToken& a, const EventToken& b) { return a.text_ == b.text_; }

 private:
  std::string_view text_;  // always points at text with static storage
};

}  // namespace marlowgate

template <>
struct std::hash<marlowgate::EventToken> {
  std::size_t operator()(const marlowgate::EventToken& token) const noexcept {
    return std::hash<std::string_view>{}(token.text());
  }
};
