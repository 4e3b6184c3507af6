#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::L10n {

enum class PlaceholderKind {
  text,   // "{name}" or a select over a text
  count,  // "{count, number}", "{count, plural, ...}"
};

struct Placeholder {
  std::string name;
  PlaceholderKind kind = PlaceholderKind::text;
  bool operator==(const Placeholder&) const = default;
};

// Where the words of an entry are not a valid message pattern.
struct PatternError {
  std::string reason;
  bool operator==(const PatternError&) const = default;
};

// The named placeholders of the words `pattern`, each once, in order of first appearance. A name
// used as a number anywhere is a count. Placeholders addressed by position ("{0}") are refused:
// every entry names its arguments.
[[nodiscard]] std::expected<std::vector<Placeholder>, PatternError> placeholdersOf(std::string_view pattern);

// The placeholders a signature lists ("name:text count:count"), or an error for a malformed one.
[[nodiscard]] std::expected<std::vector<Placeholder>, PatternError> placeholdersOfSignature(std::string_view signature);

}  // namespace tallowmere::L10n
