#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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

// One field: a token or version text as above, every other value as the formats writer writes it.
template <typename Value>
void putField(marlowgate::ObjectWriter& out, std::string_view key, const Value& value) {
  if constexpr (requires { put(out, key, value); })
    put(out, key, value);
  else
    out.field(key, value);
}

// Every field a record lists (DiagnosticsFields.hpp), in its order.
template <typename Record>
void fields(marlowgate::ObjectWriter& out, const Record& record) {
  std::apply([&](const auto&... field) { (putField(out, field.key, record.*field.member), ...); }, Record::fields);
}

}  // namespace tallowmere::diagnostics::writing
