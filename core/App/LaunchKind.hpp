#pragma once

#include <span>
#include <string_view>

namespace tallowmere {

// Who started the process: a person, or the desktop's autostart at log-in. The autostart entry
// runs the program with "--login" (platform::AutostartLoginItem writes it); every other start is
// a person's. A start at log-in opens no window.
enum class LaunchKind { person, login };

inline constexpr std::string_view loginArgument = "--login";

LaunchKind launchKindOf(std::span<const std::string_view> arguments);

}  // namespace tallowmere
