#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "packages/logging/FixedText.hpp"

namespace marlowgate {

// A name used in a log line: its code, its category, the name of a value, or a word used as a
// value. It can only be made from a text fixed in the source, so nothing made at run time can
// reach a line through it. `Kind` only keeps the four uses apart as types.
template <typename Kind>
class LogName {
 public:
  template <std::size_t N>
  consteval LogName(const char (&literal)[N]) : text_(literal, N - 1) {}
  constexpr explicit LogName(FixedText fixed) : text_(fixed.text()) {}

  constexpr std::string_view text() const { return text_; }

  friend constexpr bool operator==(const LogName& a, const LogName& b) { return a.text_ == b.text_; }

 private:
  std::string_view text_;  // always points at text with static storage
};

// The dotted code of a line ("capture.started").
using LogCode = LogName<struct LogCodeKind>;
// The area a line belongs to ("storage").
using LogCategory = LogName<struct LogCategoryKind>;
// The name of one value in a line ("kind").
using LogKey = LogName<struct LogKeyKind>;
// A word used as a value ("kept_log").
using LogToken = LogName<struct LogTokenKind>;

}  // namespace marlowgate

template <typename Kind>
struct std::hash<marlowgate::LogName<Kind>> {
  std::size_t operator()(const marlowgate::LogName<Kind>& name) const noexcept {
    return std::hash<std::string_view>{}(name.text());
  }
};
