/*
 * Picks the command that shows a settings page, then starts it. The one-argument `page` reads the
 * desktop's name and looks programs up on $PATH, and leaves the choice to the other `page`, which
 * sees the system only through its parameters. The desktop's own program comes before pavucontrol,
 * and `open` runs the command of the Page that results.
 */
#include "platform/App/DesktopSettings.hpp"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cstdlib>

namespace tallowmere::platform::DesktopSettings {
namespace {

// Compares whole entries, case included: "ubuntu:GNOME" matches GNOME on the second pass, while
// "GNOME-Classic" alone does not.
bool names(std::string_view list, std::string_view desktop) {
  while (!list.empty()) {
    const auto end = list.find(':');
    if (list.substr(0, end) == desktop) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

std::optional<Page> gnomeSettingsPage(SystemSettingsLink link) {
  switch (link) {
    case SystemSettingsLink::microphone:
      return Page{SystemSettingsPage::privacy, {"gnome-control-center", "microphone"}};
    case SystemSettingsLink::camera:
      return Page{SystemSettingsPage::privacy, {"gnome-control-center", "camera"}};
    // The computer's own audio needs no permission here: the sound page shows its output.
    case SystemSettingsLink::systemAudioRecording:
    case SystemSettingsLink::soundInput:
      return Page{SystemSettingsPage::sound, {"gnome-control-center", "sound"}};
  }
  return std::nullopt;
}

// The volume control's tabs: the output devices, whose monitor is the computer's own audio, and
// the input devices.
std::optional<Page> volumeControlPage(SystemSettingsLink link) {
  if (link == SystemSettingsLink::camera) return std::nullopt;
  const bool output = link == SystemSettingsLink::systemAudioRecording;
  return Page{SystemSettingsPage::sound, {"pavucontrol", output ? "--tab=3" : "--tab=4"}};
}

}  // namespace

std::optional<Page> page(SystemSettingsLink link, std::string_view currentDesktop,
                         const std::function<bool(std::string_view program)>& installed) {
  if (names(currentDesktop, "GNOME") && installed("gnome-control-center")) return gnomeSettingsPage(link);
  // A camera link on KDE goes on to the lines below and ends without a page, with or without
  // pavucontrol.
  if (names(currentDesktop, "KDE") && installed("systemsettings") && link != SystemSettingsLink::camera)
    return Page{SystemSettingsPage::sound, {"systemsettings", "kcm_pulseaudio"}};
  if (installed("pavucontrol")) return volumeControlPage(link);
  return std::nullopt;
}

std::optional<Page> page(SystemSettingsLink link) {
  // A string_view must not be built from null, so an unset variable becomes an empty list, which
  // names no desktop.
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return page(link, desktop ? desktop : "", [](std::string_view program) {
    return !QStandardPaths::findExecutable(QString::fromUtf8(program.data(), qsizetype(program.size()))).isEmpty();
  });
}

bool open(const Page& page) {
  if (page.command.empty()) return false;
  QStringList arguments;
  // Starts at 1 because element 0 is the program. Each argument is passed on separately, with no
  // shell in between, so spaces need no quoting.
  for (std::size_t i = 1; i < page.command.size(); ++i) arguments << QString::fromStdString(page.command[i]);
  return QProcess::startDetached(QString::fromStdString(page.command.front()), arguments);
}

}  // namespace tallowmere::platform::DesktopSettings
