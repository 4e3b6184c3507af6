#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/formats/ObjectWriter.hpp"
#include "packages/logging/DiagnosticToken.hpp"
#include "packages/logging/VersionText.hpp"

// The diagnostics records' own value kinds, written as the formats writer writes the rest: a
// token or version text as its string, an absent one not at all.
namespace tallowmere::diagnostics::writing {

inline void put(marlowgate::ObjectWriter& out, std::string_view key, const marlowgate::DiagnosticToken& token) {
  out.field(key, token.text());
}

inline void put(marlowgate::ObjectWriter& out, std::string_view key,
                const std::optional<marlowgate::DiagnosticToken>& token) {
  if (token) out.field(key, token->text());
}

inline void put(marlowgate::ObjectWriter& out, std::string_view key,
                const std::optional<marlowgate::VersionText>& version) {
  if (version) out.field(key, version->text());
}

inline void put(marlowgate::ObjectWriter& out, std::string_view key,
                const std::vector<marlowgate::DiagnosticToken>& tokens) {
  std::vector<std::string> texts;
  texts.reserve(tokens.size());
  for (const auto& token : tokens) texts.push_back(token.text());
  out.field(key, texts);
}

}  // namespace tallowmere::diagnostics::writing
