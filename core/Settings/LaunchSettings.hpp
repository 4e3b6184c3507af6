#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Settings/SettingValues.hpp"

namespace tallowmere {

// What the program remembers of its launches: the first one done, the login item registered
// once, the day of the last daily state.
// A view of the settings' store: copies share it, and nothing is cached.
class LaunchSettings {
 public:
  explicit LaunchSettings(std::shared_ptr<KeyValueStore> store) : values_(std::move(store)) {}

  bool firstLaunchDone() const { return values_.flag(SettingsKey::firstLaunchDone, false); }
  void setFirstLaunchDone(bool value) { values_.setFlag(SettingsKey::firstLaunchDone, value); }
  bool loginItemRegisteredOnce() const { return values_.flag(SettingsKey::loginItemRegisteredOnce, false); }
  void setLoginItemRegisteredOnce(bool value) { values_.setFlag(SettingsKey::loginItemRegisteredOnce, value); }
  std::optional<std::string> lastDailyStateDay() const { return values_.text(SettingsKey::lastDailyStateDay); }
  void setLastDailyStateDay(const std::optional<std::string>& value) {
    values_.setText(SettingsKey::lastDailyStateDay, value);
  }

 private:
  SettingValues values_;
};

}  // namespace tallowmere
