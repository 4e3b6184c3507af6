#pragma once

#include <memory>
#include <utility>

#include "core/Settings/KeyValueStore.hpp"
#include "core/Settings/SettingValues.hpp"

namespace tallowmere {

// What every group of settings is: a view of the settings' store, read and written through
// `SettingValues`. Copies share the store, and nothing is cached.
class SettingsGroup {
 public:
  explicit SettingsGroup(std::shared_ptr<KeyValueStore> store) : values_(std::move(store)) {}

 protected:
  ~SettingsGroup() = default;

  SettingValues values_;
};

}  // namespace tallowmere
