#pragma once

#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "core/App/LaunchKind.hpp"
#include "core/App/QuitCoordinator.hpp"
#include "core/Secrets/Identifiers.hpp"

namespace base {
class MainQueue;
}  // namespace base

class QMenuBar;

namespace tallowmere {
class AppModel;
class SecretStore;
class StatusItemDisplay;
class UpdatesModel;
namespace L10n {
class Strings;
}  // namespace L10n
namespace platform {
class FileManagerReveal;
class ProgramWatch;
class WebOpener;
}  // namespace platform
}  // namespace tallowmere

namespace tallowmere::app {

class ApprovalWindows;
class HeldDeletionQuestions;
class LimitWindow;
class MeetingWindowController;
class NotificationClicks;
class RecordingCommands;
class RecordingPumpTimer;
class ShareLinkOpening;
class ShellLibrary;
class ShellReports;
class ShellUpdates;
class StatusPanel;
class SystemWatchers;
class TermsWindowShowing;
class WindowKeeper;
struct PanelActions;
namespace settings {
class SettingsWindow;
class SettingsWindows;
enum class SettingsTab;
}  // namespace settings

// The one object that holds the running program together: the application model, the status item
// with its panel, the recording pump, the quit coordinator and the watchers of the system's
// signals. It alone knows every window and routes commands between them; nothing it holds calls
// another holder directly. Made once, on the main thread, after the single-instance test.
class Shell {
 public:
  struct Options {
    LaunchKind launchKind = LaunchKind::person;
    std::filesystem::path executable;
    // The keyring and the identifiers read from it before the start (see IdentifiersLoader).
    std::shared_ptr<SecretStore> secrets;
    Identifiers identifiers;
  };

  // Builds and launches everything. None when there is no folder for the program's data.
  static std::unique_ptr<Shell> start(const Options& options, base::MainQueue& mainQueue);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Another launch asked this one to show itself.
  void reopen();
  // A share page's link handed to the program (its text as it came): offered to be received.
  void openLink(const std::string& link);
  void quit(QuitCoordinator::Origin origin);

 private:
  Shell(base::MainQueue& mainQueue, std::filesystem::path executable);
  void build(const Options& options);
  void buildMenu();
  std::string words(std::string_view key) const;
  PanelActions panelActions();
  void buildPanel();
  void closePanel();
  // The command, run after the panel closes.
  std::function<void()> closingPanel(std::function<void()> command);
  // Closes the panel and shows the settings window, at a tab or at its current one.
  void openSettings(std::optional<settings::SettingsTab> tab);
  // The settings window, with the menu's key equivalents once it is made.
  settings::SettingsWindow& settingsWindow();
  void terminate();

  base::MainQueue& mainQueue_;
  std::unique_ptr<L10n::Strings> strings_;
  std::shared_ptr<StatusItemDisplay> display_;
  std::shared_ptr<AppModel> model_;
  std::unique_ptr<StatusPanel> panel_;
  std::unique_ptr<RecordingCommands> recording_;
  std::unique_ptr<WindowKeeper> keeper_;  // without a tray only
  // The menu bar, which the library window owns once it is made.
  QMenuBar* menu_ = nullptr;
  bool settingsHasKeys_ = false;
  std::unique_ptr<TermsWindowShowing> terms_;
  std::unique_ptr<ShellLibrary> library_;
  std::unique_ptr<MeetingWindowController> meetingWindow_;
  std::unique_ptr<settings::SettingsWindows> settings_;
  std::unique_ptr<LimitWindow> limit_;
  std::unique_ptr<RecordingPumpTimer> pump_;
  std::unique_ptr<QuitCoordinator> quit_;
  std::unique_ptr<SystemWatchers> system_;
  std::unique_ptr<ApprovalWindows> approvalWindows_;
  // The question about deletions from the service held back on this computer.
  std::unique_ptr<HeldDeletionQuestions> heldDeletions_;
  std::unique_ptr<ShareLinkOpening> shareLinks_;
  std::unique_ptr<platform::FileManagerReveal> files_;
  std::unique_ptr<NotificationClicks> clicks_;
  std::unique_ptr<platform::WebOpener> webOpener_;
  // Crashes, hangs and stalls, watched from before the model is made to the end of the run.
  std::unique_ptr<platform::ProgramWatch> watch_;
  base::Observation consentSeen_;
  std::vector<base::Observation> modelHeard_;  // what the shell hears from the application model
  // Software updates: the model the application model was given, and the shell's part of them.
  std::shared_ptr<UpdatesModel> updates_;
  std::unique_ptr<ShellUpdates> updating_;
  std::unique_ptr<ShellReports> reports_;
  QTimer dailyState_;
};

}  // namespace tallowmere::app
