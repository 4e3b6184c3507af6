#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Environment/SystemSettingsLink.hpp"

namespace tallowmere::platform {

// The desktop's own settings page for a missing permission or device. Linux desktops share no
// address scheme for them, so the page is a command of the running desktop's settings program.
namespace DesktopSettings {

// The program and its arguments that open `link`'s page on the desktop named by
// $XDG_CURRENT_DESKTOP (a colon-separated list, as "ubuntu:GNOME"); none for a desktop whose
// settings program is not known.
std::optional<std::vector<std::string>> command(SystemSettingsLink link, std::string_view currentDesktop);

// Starts that command on this desktop, detached; false when there is none or it did not start.
bool open(SystemSettingsLink link);

}  // namespace DesktopSettings
}  // namespace tallowmere::platform
