#pragma once

#include <optional>
#include <string>

#include "core/Settings/SettingsGroup.hpp"

namespace tallowmere {

// What the program remembers of its launches: the first one done, the login item registered
// once, the day of the last daily state.
class LaunchSettings : public SettingsGroup {
 public:
  using SettingsGroup::SettingsGroup;

  bool firstLaunchDone() const { return values_.flag(SettingsKey::firstLaunchDone, false); }
  void setFirstLaunchDone(bool value) { values_.setFlag(SettingsKey::firstLaunchDone, value); }
  bool loginItemRegisteredOnce() const { return values_.flag(SettingsKey::loginItemRegisteredOnce, false); }
  void setLoginItemRegisteredOnce(bool value) { values_.setFlag(SettingsKey::loginItemRegisteredOnce, value); }
  std::optional<std::string> lastDailyStateDay() const { return values_.text(SettingsKey::lastDailyStateDay); }
  void setLastDailyStateDay(const std::optional<std::string>& value) {
    values_.setText(SettingsKey::lastDailyStateDay, value);
  }
};

}  // namespace tallowmere
