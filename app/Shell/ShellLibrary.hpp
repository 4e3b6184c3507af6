#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/UUID.hpp"
#include "core/Library/OpenSource.hpp"

class QMenuBar;

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {
class AppModel;
namespace L10n {
class Strings;
}  // namespace L10n
}  // namespace tallowmere

namespace tallowmere::app {

class LibraryWindow;
namespace settings {
enum class SettingsTab;
}  // namespace settings

// The library window: made on first use over the application model, and kept. It takes the menu
// bar with it, which it shows; until then the menu bar is held here.
class ShellLibrary {
 public:
  // What the window's commands reach outside it.
  struct Hooks {
    std::function<void()> closePanel;
    // At a tab, or at the window's current one.
    std::function<void(std::optional<settings::SettingsTab>)> openSettings;
    std::function<void()> finishRecording;
    std::function<void()> openReportBug;
    std::function<void()> openMyReports;
    std::function<void(const std::filesystem::path&)> reveal;
  };

  ShellLibrary(std::shared_ptr<AppModel> model, const L10n::Strings& strings, base::MainQueue& mainQueue,
               std::unique_ptr<QMenuBar> menu, Hooks hooks);
  ~ShellLibrary();
  ShellLibrary(const ShellLibrary&) = delete;
  ShellLibrary& operator=(const ShellLibrary&) = delete;

  // `byLaunch`: shown by the program's start rather than by a person's command.
  void open(bool byLaunch);
  // Closes the panel and opens the window on one record.
  void openOn(const base::UUID& recordID, std::optional<OpenSource> from);
  // The people screen, listing the people every meeting is shared with.
  void openOnPeopleSharing();

 private:
  void make();

  std::shared_ptr<AppModel> model_;
  const L10n::Strings& strings_;
  base::MainQueue& mainQueue_;
  Hooks hooks_;
  // The menu bar, held here until the window, which shows it, takes it; one never shown goes
  // after the window.
  std::unique_ptr<QMenuBar> menuHeld_;
  QMenuBar* menu_;
  std::unique_ptr<LibraryWindow> window_;
};

}  // namespace tallowmere::app
