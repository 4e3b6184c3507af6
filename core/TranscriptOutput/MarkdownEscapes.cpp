/*
 * Puts a backslash before characters from a fixed set and takes it away again.
 */
#include "core/TranscriptOutput/MarkdownEscapes.hpp"

namespace tallowmere::markdown {
namespace {

constexpr std::string_view escapedCharacters = "\\`*_[]<&#~";

bool isEscaped(char c) { return escapedCharacters.find(c) != std::string_view::npos; }

}  // namespace

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isEscaped(c)) out += '\\';
    out += c;
  }
  return out;
}

std::string unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash before any other character, or at the very end, is kept. Skipping ahead makes
    // the escaped character literal, so `\\*` gives `\*`.
    if (text[i] == '\\' && i + 1 < text.size() && isEscaped(text[i + 1])) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace tallowmere::markdown
