#pragma once

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Settings/SettingsActions.hpp"
#include "app/Settings/SettingsKit.hpp"
#include "app/Settings/SettingsPorts.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/QueueDeclarations.hpp"

class QActionGroup;
class QDialog;
class QStackedWidget;
class QToolBar;
class QUrl;

namespace tallowmere {
class AccountSheets;
class AppModel;
class RecoveryKeyClipboard;
}  // namespace tallowmere

namespace tallowmere::app::settings {

class AccountSheetPresenter;
class AccountTab;
class DeleteAllDataSheet;
class DiagnosticsSheet;
class GeneralTab;
class PrivacyTab;
class TranscriptionTab;

// The tabs of the settings window, in toolbar order.
enum class SettingsTab { general, transcription, account, privacy };

// The settings window: one for the life of the program, made on the first `show` and only hidden
// when closed, so it comes back on the tab it showed. It carries out what the tabs ask (folder
// choosers, the Markdown-copy switch, the downloaded recordings, diagnostics, the legal pages,
// deleting everything) by calling the application model; it decides nothing itself.
class SettingsWindow : public QWidget {
  // The tests' way to its parts (app/Settings/tests/SettingsViewParts.hpp).
  friend class SettingsWindowParts;

 public:
  struct Services {
    std::shared_ptr<FileChooser> files = std::make_shared<QtFileChooser>();
    // None until recordings are synced between computers.
    std::shared_ptr<DownloadedRecordingsLink> downloaded;
    std::shared_ptr<DiagnosticsLink> diagnostics = std::make_shared<NoDiagnostics>();
    // The product site's base address; the legal pages lie below it.
    std::string site;
    std::function<void(const QUrl&)> openAddress;
    std::function<void()> showAcknowledgements;
    // Where a recovery key is copied; none: the desktop clipboard, cleared a minute after a copy.
    std::shared_ptr<RecoveryKeyClipboard> clipboard;
    // The library's list of the people every meeting is shared with.
    std::function<void()> showPeopleSharing;
    // How long deleting everything waits for the account's sign-out before it ends the session
    // here and goes on.
    std::chrono::milliseconds signOutWait{5000};
  };

  SettingsWindow(std::shared_ptr<AppModel> model, const Look& look, base::MainQueue& mainQueue, Services services);
  ~SettingsWindow() override;

  // Shows the window on `tab`, or on the tab it showed last.
  void show(std::optional<SettingsTab> tab = std::nullopt);
  void select(SettingsTab tab);
  SettingsTab tab() const { return tab_; }
  // Switches transcription to the outside service with the person's own key and shows the key field.
  void showOwnKey();
  // Shows the account tab with the sheet that makes an account over it.
  void showCreateAccount();
  // The shell's software-updates card, at the top of the general tab.
  void placeUpdates(QWidget* card);
  void showDiagnostics();

  // The address of a legal page below the site: only ever an https address.
  static std::optional<QUrl> legalPage(const std::string& site, std::string_view path);

  GeneralTab& general() { return *general_; }
  TranscriptionTab& transcription() { return *transcription_; }
  PrivacyTab& privacy() { return *privacy_; }
  AccountTab& account() { return *account_; }
  DeleteAllDataSheet* deleteAllSheet() const;
  // Asks whether the recordings here sync too, when that is wanted and no sheet is open: opening
  // brings the account tab forward first; otherwise only a window showing the account tab asks.
  void askRecordingsSyncIfWanted(bool opening);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  SettingsActions settingsActions();
  PrivacyActions privacyActions();
  QWidget& tabWidget(SettingsTab tab);
  std::optional<std::filesystem::path> chooseFolder(const std::optional<std::filesystem::path>& start,
                                                    const QString& message);
  std::optional<std::filesystem::path> startFor(bool chosen, const std::filesystem::path& folder) const;
  void setMarkdownCopy(bool on);
  void openLegalPage(std::string_view path);
  void deleteAllData();
  void saveDiagnostics();
  // Runs `work` off the main thread, then what it answers on the main thread, unless the window is
  // gone by then.
  void offMainThread(std::function<std::function<void()>()> work);

  std::shared_ptr<AppModel> model_;
  Look look_;
  base::MainQueue& mainQueue_;
  Services services_;
  std::unique_ptr<base::SerialQueue> worker_;
  std::shared_ptr<SettingsWindow*> self_;
  SettingsTab tab_ = SettingsTab::general;
  QToolBar* toolbar_;
  QActionGroup* tabs_;
  GeneralTab* general_;
  TranscriptionTab* transcription_;
  PrivacyTab* privacy_;
  AccountTab* account_ = nullptr;
  std::unique_ptr<AccountSheets> sheets_;
  std::unique_ptr<AccountSheetPresenter> presenter_;
  bool deleting_ = false;
  QStackedWidget* pages_ = nullptr;
  DiagnosticsSheet* diagnostics_ = nullptr;
  std::optional<DiagnosticsLink::File> preview_;
  std::vector<base::Observation> observations_;
  base::Observation routeHeard_;
};

}  // namespace tallowmere::app::settings
