#include "packages/logging/LogLevel.hpp"

namespace marlowgate {

std::string_view toText(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::notice:
      return "notice";
    case LogLevel::error:
      return "error";
    case LogLevel::fault:
      return "fault";
  }
  return "fault";
}

std::optional<LogLevel> logLevelFromText(std::string_view text) {
  for (LogLevel level : allLogLevels)
    if (toText(level) == text) return level;
  return std::nullopt;
}

}  // namespace marlowgate
