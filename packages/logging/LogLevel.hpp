#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "packages/formats/TextCases.hpp"

namespace marlowgate {

// How much a line matters. The levels have no order of their own: the system log decides which
// of them it keeps, every other receiver takes them all.
enum class LogLevel { debug, info, notice, error, fault };

inline constexpr std::array<LogLevel, 5> allLogLevels{LogLevel::debug, LogLevel::info, LogLevel::notice,
                                                      LogLevel::error, LogLevel::fault};

// Lets the formats readers and writers code a level as its text.
constexpr auto textCases(LogLevel) {
  return std::to_array<TextCase<LogLevel>>({{LogLevel::debug, "debug"},
                                            {LogLevel::info, "info"},
                                            {LogLevel::notice, "notice"},
                                            {LogLevel::error, "error"},
                                            {LogLevel::fault, "fault"}});
}

std::string_view toText(LogLevel level);
std::optional<LogLevel> logLevelFromText(std::string_view text);

}  // namespace marlowgate
