/*
 * Finds the named placeholders in a message pattern and in a signature, and gives both as the same
 * type so that they can be compared. The pattern goes through ICU's parser, the signature through
 * a plain split at blanks and colons, and both stop at the first error.
 */
#include "core/Localization/Placeholders.hpp"

#include <unicode/messagepattern.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <sstream>

#include "core/Formatting/UnicodeText.hpp"

namespace tallowmere::L10n {
namespace {

// Keeps one entry for each name, at its first place. Count wins over text in either order: "{n}"
// followed by "{n, plural, ...}" ends as a count.
void note(std::vector<Placeholder>& found, std::string name, PlaceholderKind kind) {
  auto same = std::find_if(found.begin(), found.end(), [&](const Placeholder& p) { return p.name == name; });
  if (same == found.end()) {
    found.push_back({std::move(name), kind});
  } else if (kind == PlaceholderKind::count) {
    same->kind = PlaceholderKind::count;
  }
}

}  // namespace

std::expected<std::vector<Placeholder>, PatternError> placeholdersOf(std::string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  icu::MessagePattern parsed(icu::UnicodeString::fromUTF8(std::string(pattern)), &where, status);
  if (U_FAILURE(status)) {
    return std::unexpected(PatternError{"not a message pattern (offset " + std::to_string(where.offset) + ")"});
  }
  std::vector<Placeholder> found;
  // ICU lists the parts of nested messages in the same flat sequence, so placeholders inside
  // plural branches are found without recursion. The bound keeps index + 1 readable.
  for (int32_t index = 0; index + 1 < parsed.countParts(); ++index) {
    const auto& part = parsed.getPart(index);
    if (part.getType() != UMSGPAT_PART_TYPE_ARG_START) continue;
    const auto& namePart = parsed.getPart(index + 1);
    if (namePart.getType() != UMSGPAT_PART_TYPE_ARG_NAME) {
      return std::unexpected(PatternError{"a placeholder is addressed by position"});
    }
    // A bare "{name}" and a select are left as text.
    const auto argType = part.getArgType();
    const bool isCount = argType == UMSGPAT_ARG_TYPE_PLURAL || argType == UMSGPAT_ARG_TYPE_SELECTORDINAL ||
                         argType == UMSGPAT_ARG_TYPE_SIMPLE;
    if (argType == UMSGPAT_ARG_TYPE_SIMPLE) {
      // Only numbers: a date or time placeholder would have to take a moment, which no entry does.
      const auto& typePart = parsed.getPart(index + 2);
      if (utf8(parsed.getSubstring(typePart)) != "number") {
        return std::unexpected(PatternError{"a placeholder is neither text nor number"});
      }
    }
    note(found, utf8(parsed.getSubstring(namePart)), isCount ? PlaceholderKind::count : PlaceholderKind::text);
  }
  return found;
}

std::expected<std::vector<Placeholder>, PatternError> placeholdersOfSignature(std::string_view signature) {
  std::vector<Placeholder> found;
  std::istringstream words{std::string(signature)};
  std::string word;
  while (words >> word) {
    // Splits at the first colon, so "a:b:text" is refused for the kind "b:text". An empty
    // signature never gets here and gives an empty list.
    auto colon = word.find(':');
    if (colon == std::string::npos || colon == 0) return std::unexpected(PatternError{"malformed signature: " + word});
    auto kind = word.substr(colon + 1);
    if (kind != "text" && kind != "count") return std::unexpected(PatternError{"unknown kind: " + kind});
    found.push_back({word.substr(0, colon), kind == "count" ? PlaceholderKind::count : PlaceholderKind::text});
  }
  return found;
}

}  // namespace tallowmere::L10n
