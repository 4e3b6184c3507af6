/*
 * Sends a table of links, desktop names and installed programs through page and compares the page
 * and command it picks. The check for an installed program is passed in as a function, so the
 * result doesn't depend on the machine running the tests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/App/DesktopSettings.hpp"

namespace {

using tallowmere::SystemSettingsLink;
using tallowmere::SystemSettingsPage;
using tallowmere::platform::DesktopSettings::Page;
using tallowmere::platform::DesktopSettings::page;

TEST(DesktopSettings, EachLinkOpensThePageOfTheRunningDesktopsSettingsProgramOrTheVolumeControl) {
  using L = SystemSettingsLink;
  const std::set<std::string> all{"gnome-control-center", "systemsettings", "pavucontrol"};
  const std::set<std::string> volumeOnly{"pavucontrol"};
  const std::set<std::string> none{};
  struct Case {
    L link;
    // A list separated by colons: "ubuntu:GNOME" counts as GNOME through its second entry.
    const char* desktop;
    // Points at one of the sets above, which therefore have to outlive the table.
    const std::set<std::string>* installed;
    std::optional<Page> expected;
  };
  // The page kind depends on the program as well as the link: the microphone is a privacy page in
  // GNOME but a sound page in KDE and the volume control. The latter opens with --tab=4 for the
  // microphone and sound input, and --tab=3 for system audio. It has nothing for a camera, so that
  // link gives none outside GNOME.
  const std::vector<Case> cases{
      {L::microphone, "GNOME", &all, Page{SystemSettingsPage::privacy, {"gnome-control-center", "microphone"}}},
      {L::camera, "ubuntu:GNOME", &all, Page{SystemSettingsPage::privacy, {"gnome-control-center", "camera"}}},
      {L::soundInput, "GNOME", &all, Page{SystemSettingsPage::sound, {"gnome-control-center", "sound"}}},
      {L::systemAudioRecording, "GNOME-Classic:GNOME", &all,
       Page{SystemSettingsPage::sound, {"gnome-control-center", "sound"}}},
      {L::microphone, "KDE", &all, Page{SystemSettingsPage::sound, {"systemsettings", "kcm_pulseaudio"}}},
      {L::camera, "KDE", &all, std::nullopt},
      // Elsewhere, or where the desktop's own program is missing, the volume control is about sound.
      {L::microphone, "XFCE", &all, Page{SystemSettingsPage::sound, {"pavucontrol", "--tab=4"}}},
      {L::systemAudioRecording, "", &all, Page{SystemSettingsPage::sound, {"pavucontrol", "--tab=3"}}},
      {L::soundInput, "GNOME", &volumeOnly, Page{SystemSettingsPage::sound, {"pavucontrol", "--tab=4"}}},
      {L::camera, "XFCE", &all, std::nullopt},
      {L::microphone, "XFCE", &none, std::nullopt},
      {L::microphone, "GNOME", &none, std::nullopt},
      // A desktop is named by whole entries only.
      {L::microphone, "NOTGNOME", &volumeOnly, Page{SystemSettingsPage::sound, {"pavucontrol", "--tab=4"}}},
      {L::camera, "GNOMEISH:KDEX", &all, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found =
        page(c.link, c.desktop, [&](std::string_view program) { return c.installed->contains(std::string(program)); });
    EXPECT_EQ(found, c.expected) << c.desktop << " link " << int(c.link) << " with " << c.installed->size();
  }
}

}  // namespace
