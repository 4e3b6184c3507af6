#include "packages/logging/LogLevel.hpp"

namespace marlowgate {

std::string_view toText(LogLevel level) { return caseText(level); }
std::optional<LogLevel> logLevelFromText(std::string_view text) { return caseFromText<LogLevel>(text); }

}  // namespace marlowgate
