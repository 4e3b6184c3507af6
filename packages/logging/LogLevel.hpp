#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace marlowgate {

// How much a line matters. The levels have no order of their own: the system log decides which
// of them it keeps, every other receiver takes them all.
enum class LogLevel { debug, info, notice, error, fault };

inline constexpr std::array<LogLevel, 5> allLogLevels{LogLevel::debug, LogLevel::info, LogLevel::notice,
                                                      LogLevel::error, LogLevel::fault};

std::string_view toText(LogLevel level);
std::optional<LogLevel> logLevelFromText(std::string_view text);

}  // namespace marlowgate
