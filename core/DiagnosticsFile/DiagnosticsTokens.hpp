#pragma once

#include <algorithm>
#include <string_view>

#include "base/EnumText.hpp"
#include "packages/logging/DiagnosticToken.hpp"

// What the diagnostics builders make of the program's values; for their .cpp files.
namespace tallowmere::diagnostics {

// A closed list's case as its text, or "unknown" should that text ever break the token rule.
template <typename E>
marlowgate::DiagnosticToken tokenOf(E value) {
  using base::toText;  // the closed lists' texts, or a list's own toText found beside it
  return marlowgate::DiagnosticToken::kept(toText(value)).value_or(marlowgate::DiagnosticToken("unknown"));
}

// A text the program made (a code, a kind) as a token, or "unknown" when it breaks the rule.
inline marlowgate::DiagnosticToken tokenOfText(std::string_view text) {
  return marlowgate::DiagnosticToken::kept(text).value_or(marlowgate::DiagnosticToken("unknown"));
}

// Nothing but white space, as a person leaves a field they never filled.
inline bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; });
}

}  // namespace tallowmere::diagnostics
