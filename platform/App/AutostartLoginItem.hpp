#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/Environment/LoginItem.hpp"

namespace tallowmere::platform {

// The login item of a freedesktop session: an autostart entry "app.tallowmere.desktop" in
// $XDG_CONFIG_HOME/autostart that starts this program with "--login", by the real path of the
// program file (links resolved), wherever it lies. Only an installed program is switched on: one
// run from its build folder writes no entry, though it removes one. The desktop reads the folder
// at log-in; nothing else is registered anywhere.
class AutostartLoginItem final : public LoginItem {
 public:
  AutostartLoginItem(std::filesystem::path autostartFolder, std::filesystem::path executable)
      : folder_(std::move(autostartFolder)), executable_(std::move(executable)) {}

  // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart; none without either.
  static std::optional<std::filesystem::path> userAutostartFolder();

  bool isOn() const override;
  bool setOn(bool on) override;
  // Only an installed program: an entry naming a build folder would start whatever that folder holds later.
  bool canSwitchOn() const override;

  std::filesystem::path entryPath() const { return folder_ / "app.tallowmere.desktop"; }
  // The entry's text; none when the executable's path cannot be written in an Exec line.
  static std::optional<std::string> entryText(const std::filesystem::path& executable);

 private:
  std::filesystem::path folder_;
  std::filesystem::path executable_;
};

}  // namespace tallowmere::platform
