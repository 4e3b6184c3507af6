/*
 * Puts run-time text through the token rule before a token is built, so empty or 65-byte text
 * gives nullopt, never a shortened token.
 */
#include "packages/logging/DiagnosticToken.hpp"

#include "packages/logging/DiagnosticRules.hpp"

namespace marlowgate {

bool DiagnosticToken::admits(std::string_view text) { return diagnostic_rules::token(text); }

std::optional<DiagnosticToken> DiagnosticToken::kept(std::string_view text) {
  if (!admits(text)) return std::nullopt;
  return DiagnosticToken(Checked{}, text);
}

}  // namespace marlowgate
