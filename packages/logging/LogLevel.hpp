#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/EnumText.hpp"

namespace marlowgate {

// How much a line matters. The levels have no order of their own: the system log decides which
// of them it keeps, every other receiver takes them all.
enum class LogLevel { debug, info, notice, error, fault };

}  // namespace marlowgate

// Lets the formats readers and writers code a level as its text.
template <>
struct base::EnumTexts<marlowgate::LogLevel> {
  using E = marlowgate::LogLevel;
  static constexpr std::array<std::pair<E, std::string_view>, 5> cases{
      {{E::debug, "debug"}, {E::info, "info"}, {E::notice, "notice"}, {E::error, "error"}, {E::fault, "fault"}}};
};

namespace marlowgate {

inline constexpr std::array<LogLevel, 5> allLogLevels = base::allCases<LogLevel>();

std::string_view toText(LogLevel level);
std::optional<LogLevel> logLevelFromText(std::string_view text);

}  // namespace marlowgate
