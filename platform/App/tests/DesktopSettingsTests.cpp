#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/App/DesktopSettings.hpp"

namespace {

using tallowmere::SystemSettingsLink;
using tallowmere::platform::DesktopSettings::command;
using Command = std::optional<std::vector<std::string>>;

TEST(DesktopSettings, EachLinkOpensThePageOfTheRunningDesktopsSettingsProgram) {
  struct Case {
    SystemSettingsLink link;
    const char* desktop;
    Command expected;
  };
  const std::vector<Case> cases{
      {SystemSettingsLink::microphone, "GNOME", std::vector<std::string>{"gnome-control-center", "microphone"}},
      {SystemSettingsLink::camera, "ubuntu:GNOME", std::vector<std::string>{"gnome-control-center", "camera"}},
      {SystemSettingsLink::soundInput, "GNOME", std::vector<std::string>{"gnome-control-center", "sound"}},
      {SystemSettingsLink::systemAudioRecording, "GNOME-Classic:GNOME",
       std::vector<std::string>{"gnome-control-center", "sound"}},
      {SystemSettingsLink::microphone, "KDE", std::vector<std::string>{"systemsettings", "kcm_pulseaudio"}},
      {SystemSettingsLink::camera, "KDE", std::nullopt},
      {SystemSettingsLink::microphone, "XFCE", std::nullopt},
      {SystemSettingsLink::microphone, "", std::nullopt},
      // A desktop is named by whole entries only.
      {SystemSettingsLink::microphone, "NOTGNOME", std::nullopt},
      {SystemSettingsLink::microphone, "GNOMEISH:KDEX", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(command(c.link, c.desktop), c.expected) << c.desktop << " link " << int(c.link);
}

}  // namespace
