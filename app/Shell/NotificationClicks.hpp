#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/UUID.hpp"
#include "core/Environment/AppNotification.hpp"

namespace tallowmere {
class AppModel;
}  // namespace tallowmere

namespace tallowmere::app {

namespace settings {
enum class SettingsTab;
}  // namespace settings

// Where a click on one of the program's notifications leads: a record's opens the library on it
// (or shows its Markdown copy in the file manager), a report reply's My Reports on the report,
// "signed out by the service" the settings window's Account tab; one that names no place closes
// the panel.
class NotificationClicks {
 public:
  struct Hooks {
    std::function<bool()> panelIsShown;
    std::function<void()> showPanel;
    std::function<void()> closePanel;
    std::function<void(const base::UUID& recordID)> openLibraryOn;
    std::function<void(std::optional<base::UUID> report)> openMyReports;
    std::function<void(settings::SettingsTab)> openSettings;
    std::function<void(const std::filesystem::path&)> reveal;
  };

  NotificationClicks(std::shared_ptr<AppModel> model, Hooks hooks);

  void clicked(const AppNotification::Click::Action& action);

 private:
  void revealCopy(const base::UUID& recordID);

  std::shared_ptr<AppModel> model_;
  Hooks hooks_;
};

}  // namespace tallowmere::app
