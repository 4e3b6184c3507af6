#include "platform/App/DesktopSettings.hpp"

#include <QProcess>
#include <QStringList>
#include <cstdlib>

namespace tallowmere::platform::DesktopSettings {
namespace {

bool names(std::string_view list, std::string_view desktop) {
  while (!list.empty()) {
    const auto end = list.find(':');
    if (list.substr(0, end) == desktop) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::optional<std::vector<std::string>> command(SystemSettingsLink link, std::string_view currentDesktop) {
  if (names(currentDesktop, "GNOME")) {
    switch (link) {
      case SystemSettingsLink::microphone: return std::vector<std::string>{"gnome-control-center", "microphone"};
      case SystemSettingsLink::camera: return std::vector<std::string>{"gnome-control-center", "camera"};
      // The computer's own audio needs no permission here: the sound page shows its output.
      case SystemSettingsLink::systemAudioRecording:
      case SystemSettingsLink::soundInput: return std::vector<std::string>{"gnome-control-center", "sound"};
    }
  }
  if (names(currentDesktop, "KDE")) {
    if (link == SystemSettingsLink::camera) return std::nullopt;
    return std::vector<std::string>{"systemsettings", "kcm_pulseaudio"};
  }
  return std::nullopt;
}

bool open(SystemSettingsLink link) {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  const auto found = command(link, desktop ? desktop : "");
  if (!found) return false;
  QStringList arguments;
  for (std::size_t i = 1; i < found->size(); ++i) arguments << QString::fromStdString((*found)[i]);
  return QProcess::startDetached(QString::fromStdString(found->front()), arguments);
}

}  // namespace tallowmere::platform::DesktopSettings
