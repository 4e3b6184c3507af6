#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {
class AppModel;
class UpdaterController;
class UpdatesModel;
namespace L10n {
class Strings;
}  // namespace L10n
namespace platform {
class FeedUpdater;
}  // namespace platform
}  // namespace tallowmere

namespace tallowmere::app {

class Announcer;
class UpdateWindows;
namespace settings {
class SettingsWindow;
}  // namespace settings

// The shell's part of software updates: the update, About and release-notes windows, the menu's
// check, the card in the settings window, and the driver of the updater, started once the
// application model has launched and only when the build names a feed.
class ShellUpdates {
 public:
  ShellUpdates(std::shared_ptr<AppModel> model, std::shared_ptr<UpdatesModel> updates, const L10n::Strings& strings,
               base::MainQueue& mainQueue);
  ~ShellUpdates();

  UpdateWindows& updateWindows() { return *windows_; }
  // `terminate` ends the program once a downloaded version has been started in its place.
  void startUpdater(const std::filesystem::path& executable, std::function<void()> terminate);
  // The menu's check, asked of the feed; without one the updates card says why nothing is checked.
  void checkNow();
  bool canCheck() const;
  void placeCard(settings::SettingsWindow& window);
  // At quit: a version downloaded and staged becomes the one that starts next.
  void installStagedUpdate();

 private:
  std::shared_ptr<AppModel> model_;
  std::shared_ptr<UpdatesModel> updates_;
  const L10n::Strings& strings_;
  base::MainQueue& mainQueue_;
  std::unique_ptr<UpdateWindows> windows_;
  std::shared_ptr<UpdaterController> updater_;
  platform::FeedUpdater* feedUpdater_ = nullptr;  // owned by the driver
  std::unique_ptr<Announcer> settingsAnnouncer_;
};

}  // namespace tallowmere::app
