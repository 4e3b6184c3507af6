/*
 * Converts levels to text and back; unknown text has no level to give.
 */
#include "packages/logging/LogLevel.hpp"

namespace marlowgate {

std::string_view toText(LogLevel level) { return base::toText(level); }
std::optional<LogLevel> logLevelFromText(std::string_view text) { return base::fromText<LogLevel>(text); }

}  // namespace marlowgate
