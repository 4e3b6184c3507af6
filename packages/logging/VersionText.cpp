/*
 * Checks text against the shared version rule before a VersionText is built, giving nullopt
 * otherwise.
 */
#include "packages/logging/VersionText.hpp"

#include "packages/logging/DiagnosticRules.hpp"

namespace marlowgate {

std::optional<VersionText> VersionText::make(std::string_view text) {
  if (!diagnostic_rules::version(text)) return std::nullopt;
  return VersionText(text);
}

}  // namespace marlowgate
