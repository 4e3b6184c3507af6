#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Environment/SystemSettingsLink.hpp"

namespace tallowmere::platform {

// The desktop's own settings page for a missing permission or device. Linux desktops share no
// address scheme for them, so the page is a command: the running desktop's settings program (GNOME
// Settings, KDE System Settings), else the sound server's volume control (pavucontrol) for what is
// about sound. Where nothing is known or installed there is no page, and the program offers none.
namespace DesktopSettings {

struct Page {
  SystemSettingsPage kind = SystemSettingsPage::sound;
  std::vector<std::string> command;  // the program and its arguments
  bool operator==(const Page&) const = default;
};

// The page for `link` on the desktop named by `currentDesktop` ($XDG_CURRENT_DESKTOP, a
// colon-separated list, as "ubuntu:GNOME"), given which programs are installed.
std::optional<Page> page(SystemSettingsLink link, std::string_view currentDesktop,
                         const std::function<bool(std::string_view program)>& installed);
// The page on this desktop, with the programs found on $PATH.
std::optional<Page> page(SystemSettingsLink link);

// Starts the page's command, detached; false when it did not start.
bool open(const Page& page);

}  // namespace DesktopSettings
}  // namespace tallowmere::platform
