#include "app/Settings/SettingsWindow.hpp"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Export/FileDialogs.hpp"
#include "app/Settings/Account/AccountRecoveryKeySheets.hpp"
#include "app/Settings/Account/AccountSheetPresenter.hpp"
#include "app/Settings/Account/AccountTab.hpp"
#include "app/Settings/DeleteAllDataSheet.hpp"
#include "app/Settings/DiagnosticsSheet.hpp"
#include "app/Settings/GeneralTab.hpp"
#include "app/Settings/PrivacyTab.hpp"
#include "app/Settings/SettingsKit.hpp"
#include "app/Settings/TranscriptionTab.hpp"
#include "app/UI/Layouts.hpp"
#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/RecoveryKeyClipboard.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Panel/PanelFacts.hpp"
#include "platform/App/QtClipboard.hpp"

namespace tallowmere::app::settings {
namespace {

struct TabFacts {
  SettingsTab tab;
  L10n::Key title;
  const char* icon;  // the desktop theme's icon name
};
constexpr TabFacts tabFacts[] = {
    {SettingsTab::general, L10n::tabGeneral, "preferences-system"},
    {SettingsTab::transcription, L10n::tabTranscription, "audio-input-microphone"},
    {SettingsTab::account, L10n::tabAccount, "avatar-default"},
    {SettingsTab::privacy, L10n::tabPrivacy, "security-high"},
};

const TabFacts& factsOf(SettingsTab tab) {
  for (const auto& facts : tabFacts)
    if (facts.tab == tab) return facts;
  return tabFacts[0];
}

// The person's documents folder as the desktop names it, else $HOME: a chooser opens where the
// person keeps their files, which is not always the account's home in the password file.
std::optional<std::filesystem::path> documentsFolder() { return FileDialogs::startFolder(); }

// A chooser told to start in a folder that is not there opens in the program's working folder:
// it starts in the nearest folder on the way up that is there, else in the home folder.
std::optional<std::filesystem::path> existingStart(const std::optional<std::filesystem::path>& start) {
  std::error_code ignored;
  for (auto folder = start; folder && !folder->empty(); folder = folder->parent_path()) {
    if (std::filesystem::is_directory(*folder, ignored)) return folder;
    if (folder->parent_path() == *folder) break;
  }
  return std::filesystem::path(QDir::homePath().toStdString());
}

}  // namespace

SettingsWindow::SettingsWindow(std::shared_ptr<AppModel> model, const Look& look, base::MainQueue& mainQueue,
                               Services services)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(std::move(model)),
      look_(look),
      mainQueue_(mainQueue),
      services_(std::move(services)),
      worker_(std::make_unique<base::SerialQueue>("app.tallowmere.settings")),
      self_(std::make_shared<SettingsWindow*>(this)) {
  setObjectName("settings");
  setAccessibleName(look.words(L10n::settingsTitle));
  auto* column = columnOn(this, 0);
  column->setSizeConstraint(QLayout::SetFixedSize);  // the window takes the size its tab asks for

  toolbar_ = new QToolBar;
  toolbar_->setObjectName("settings.tabs");
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
  tabs_ = new QActionGroup(this);
  tabs_->setExclusive(true);
  for (const auto& facts : tabFacts) {
    auto* action = toolbar_->addAction(QIcon::fromTheme(facts.icon), look.words(facts.title));
    action->setObjectName(facts.title.literal.data());
    action->setCheckable(true);
    tabs_->addAction(action);
    connect(action, &QAction::triggered, this, [this, tab = facts.tab] {
      select(tab);
      askRecordingsSyncIfWanted(false);
    });
  }
  column->addWidget(toolbar_);

  auto& setup = model_->setup();
  general_ = new GeneralTab(look, setup, settingsActions());
  transcription_ = new TranscriptionTab(
      look, setup, [this](TranscriptionEngine engine) { model_->setup().chooseEngine(engine); },
      [this] { select(SettingsTab::account); });
  privacy_ = new PrivacyTab(look, model_->consent(), model_->account(), privacyActions());

  // The account sheets: one router for the window; its routes open as sheets over it.
  sheets_ = std::make_unique<AccountSheets>(mainQueue);
  if (!services_.clipboard) {
    services_.clipboard = RecoveryKeyClipboard::make(
        std::make_shared<platform::QtClipboard>(),
        [weak = std::weak_ptr(self_)](std::chrono::seconds after, std::function<void()> action) {
          QTimer::singleShot(std::chrono::milliseconds(after), [weak, action = std::move(action)] {
            auto held = weak.lock();
            if (held && *held) action();
          });
        });
  }
  AccountSheetContext context{model_->account(), *sheets_, look, services_.clipboard, services_.files};
  presenter_ = std::make_unique<AccountSheetPresenter>(
      *this, context,
      AccountSheetPresenter::Hooks{
          .deleteAllData = [this] { deleteAllData(); },
          .answerRecordingsSync = [this](bool yes) { model_->sync().answerRecordingsSync(yes); },
          .recordingRuns = [this] { return model_->isRecordingOrPaused(); },
      });
  routeHeard_ = sheets_->routeChanged.listen(
      [this](const std::optional<AccountSheets::Route>& route) { presenter_->present(route); });
  account_ = new AccountTab(
      look, model_, *sheets_,
      [this] {
        if (services_.showPeopleSharing) services_.showPeopleSharing();
      },
      mainQueue_);
  // The tabs are pages of one stack, which is as tall as its tallest page: the window keeps one
  // size from tab to tab instead of jumping with each.
  pages_ = new QStackedWidget;
  for (QWidget* tab : {static_cast<QWidget*>(general_), static_cast<QWidget*>(transcription_),
                       static_cast<QWidget*>(account_), static_cast<QWidget*>(privacy_)})
    pages_->addWidget(tab);
  // As wide as the tabs: the stack would otherwise take the widest page's wish, not its width.
  pages_->setFixedWidth(tabWidth);
  column->addWidget(pages_);

  // The delete-all sheet says whether a recording will be finished first.
  // and the general tab follows a recording starting or ending.
  observations_.push_back(model_->changeNotifier().observe([this] {
    if (auto* sheet = deleteAllSheet()) sheet->setRecordingRuns(model_->isRecordingOrPaused());
    general_->refresh();
  }));
  select(SettingsTab::general);
}

SettingsWindow::~SettingsWindow() {
  *self_ = nullptr;
  routeHeard_.cancel();
  presenter_.reset();
  worker_.reset();  // finishes what was queued; its answers find no window
}

SettingsActions SettingsWindow::settingsActions() {
  SettingsActions actions;
  actions.setMarkdownCopy = [this](bool on) { setMarkdownCopy(on); };
  actions.chooseRecordingsFolder = [this] {
    auto& setup = model_->setup();
    const auto& chosen = setup.folders().recordingsFolder();
    const auto start = startFor(chosen.kind == SetupFolders::ChosenFolder::Case::chosen, chosen.folder);
    if (auto folder = chooseFolder(start, {})) setup.folders().chooseRecordingsFolder(*folder);
  };
  actions.chooseCopyFolder = [this] {
    auto& setup = model_->setup();
    const auto& chosen = setup.folders().transcriptsFolder();
    const auto start = startFor(chosen.kind == SetupFolders::ChosenFolder::Case::chosen, chosen.folder);
    if (auto folder = chooseFolder(start, look_.words(L10n::copyFolderPicker)))
      (void)setup.folders().chooseCopyFolder(*folder);
  };
  if (services_.diagnostics && !std::dynamic_pointer_cast<NoDiagnostics>(services_.diagnostics))
    actions.saveDiagnostics = [this] { showDiagnostics(); };
  actions.openAcknowledgements = [this] {
    if (services_.showAcknowledgements) services_.showAcknowledgements();
  };
  actions.opensAtLogin = [this] { return model_->state().opensAtLogin; };
  actions.switchOpenAtLogin = [this] { PanelFacts::switchOpenAtLogin(*model_); };
  actions.openAtLoginCanSwitchOn = [this] { return model_->state().loginItemCanSwitchOn; };
  // Both touch the disk: asked off the main thread, answered on it; nothing downloaded is 0 bytes.
  const auto downloadedBytesAct = [this](std::int64_t (DownloadedRecordingsLink::*ask)()) {
    return [this, ask](std::function<void(std::int64_t)> answer) {
      auto downloaded = services_.downloaded;
      if (!downloaded) return answer(0);
      offMainThread([downloaded, answer, ask] {
        const auto bytes = (*downloaded.*ask)();
        return std::function<void()>([answer, bytes] { answer(bytes); });
      });
    };
  };
  actions.downloadedBytes = downloadedBytesAct(&DownloadedRecordingsLink::bytes);
  actions.removeDownloaded = downloadedBytesAct(&DownloadedRecordingsLink::removeAll);
  return actions;
}

PrivacyActions SettingsWindow::privacyActions() {
  return {
      // Signed in, the answer is the account's (the model writes it there first).
      .setUsage = [this](bool on) { model_->setUsageReporting(on); },
      .openPolicy = [this] { openLegalPage("privacy/policy"); },
      .openTerms = [this] { openLegalPage("terms"); },
      .deleteAllData = [this] { sheets_->show(AccountSheets::Route::of(AccountSheets::Route::Case::deleteAllData)); },
  };
}

void SettingsWindow::offMainThread(std::function<std::function<void()>()> work) {
  worker_->async([work = std::move(work), weak = std::weak_ptr(self_), main = &mainQueue_] {
    auto then = work();
    main->post([weak, then = std::move(then)] {
      auto held = weak.lock();
      if (held && *held) then();
    });
  });
}

QWidget& SettingsWindow::tabWidget(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general:
      return *general_;
    case SettingsTab::transcription:
      return *transcription_;
    case SettingsTab::account:
      return *account_;
    case SettingsTab::privacy:
      break;
  }
  return *privacy_;
}

void SettingsWindow::select(SettingsTab tab) {
  // The privacy tab shows the account's usage answer as the service holds it now.
  if (tab == SettingsTab::privacy && (tab_ != tab || !isVisible())) model_->followAccountUsage(false);
  tab_ = tab;
  pages_->setCurrentWidget(&tabWidget(tab));
  setWindowTitle(look_.words(factsOf(tab).title));
  for (auto* action : tabs_->actions())
    if (action->objectName() == QLatin1String(factsOf(tab).title.literal.data())) action->setChecked(true);
}

void SettingsWindow::show(std::optional<SettingsTab> tab) {
  auto& setup = model_->setup();
  setup.folders().refreshFolders();
  setup.refreshSpeechModels();
  const bool first = !isVisible() && !testAttribute(Qt::WA_WState_ExplicitShowHide);
  auto& account = model_->account();
  // A recovery key waiting to be confirmed comes first, whatever was asked for.
  if (account.recoveryKey().pendingRecoveryKey()) {
    select(SettingsTab::account);
  } else if (tab) {
    select(*tab);
  }
  QWidget::show();
  if (first)
    if (auto* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  raise();
  activateWindow();
  // No field starts with the keyboard focus.
  QTimer::singleShot(0, this, [this] {
    if (auto* focused = focusWidget()) focused->clearFocus();
  });
  if (account.recoveryKey().pendingRecoveryKey() && !sheets_->route()) {
    if (account.recoveryKey().pendingKeyNeedsProof()) {
      askForPendingKeyProof(account, *sheets_);
    } else {
      sheets_->show(AccountSheets::Route::of(AccountSheets::Route::Case::recoveryKey));
    }
  }
  askRecordingsSyncIfWanted(false);
}

void SettingsWindow::askRecordingsSyncIfWanted(bool opening) {
  if (!model_->sync().recordingsSheetWanted() || sheets_->route()) return;
  if (opening) {
    show(SettingsTab::account);
  } else if (!isVisible() || tab_ != SettingsTab::account) {
    return;
  }
  if (!sheets_->route()) sheets_->show(AccountSheets::Route::of(AccountSheets::Route::Case::recordingsSheet));
}

DeleteAllDataSheet* SettingsWindow::deleteAllSheet() const { return presenter_->deleteAllSheet(); }

void SettingsWindow::placeUpdates(QWidget* card) { general_->placeUpdates(card); }

void SettingsWindow::showOwnKey() {
  auto& setup = model_->setup();
  setup.chooseEngine(TranscriptionEngine::openAI);
  setup.chooseTransport(TranscriptionTransportChoice::ownKey);
  show(SettingsTab::transcription);
  QTimer::singleShot(200, this, [this] {
    transcription_->refresh();
    transcription_->focusKey();
  });
}

void SettingsWindow::showCreateAccount() {
  show(SettingsTab::account);
  sheets_->show(AccountSheets::Route::of(AccountSheets::Route::Case::create));
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  model_->setup().userNameEditingEnded();
  model_->consent().setSignInDiffered(std::nullopt);
  event->accept();  // hidden, kept for the next `show`
}

std::optional<std::filesystem::path> SettingsWindow::startFor(bool chosen, const std::filesystem::path& folder) const {
  if (chosen) return folder;
  return documentsFolder();
}

std::optional<std::filesystem::path> SettingsWindow::chooseFolder(const std::optional<std::filesystem::path>& start,
                                                                  const QString& message) {
  return services_.files->chooseFolder(*this, existingStart(start), look_.words(L10n::chooseFolderPrompt), message);
}

void SettingsWindow::setMarkdownCopy(bool on) {
  auto& setup = model_->setup();
  if (!on) {
    (void)setup.folders().setMarkdownCopy(false);
    return;
  }
  if (setup.folders().setMarkdownCopy(true) != SetupFolders::CopySwitch::needsFolder) return;
  const auto folder = chooseFolder(documentsFolder(), look_.words(L10n::copyFolderPicker));
  if (folder && setup.folders().chooseCopyFolder(*folder)) (void)setup.folders().setMarkdownCopy(true);
}

std::optional<QUrl> SettingsWindow::legalPage(const std::string& site, std::string_view path) {
  const auto address = LegalDocuments::pageAddress(site, path);
  if (!address) return std::nullopt;
  const QUrl page(QString::fromStdString(*address), QUrl::StrictMode);
  if (!page.isValid()) return std::nullopt;
  return page;
}

void SettingsWindow::openLegalPage(std::string_view path) {
  const auto page = legalPage(services_.site, path);
  if (!page) return;
  if (services_.openAddress) {
    services_.openAddress(*page);
  } else {
    QDesktopServices::openUrl(*page);
  }
}

// A signed-in account is signed out first, so that its session ends before the data goes; a
// sign-out that has not finished after a few seconds (the service silent or out of reach) gives way
// to ending the session here, which also removes the copies downloaded from the service, and the
// service call goes on by itself. The model finishes a running recording before anything is
// deleted; the shell quits once it is done.
void SettingsWindow::deleteAllData() {
  if (deleting_) return;
  deleting_ = true;
  auto& account = model_->account();
  if (!account.session()) return model_->deleteEverythingOnThisComputer();
  auto once = std::make_shared<bool>(false);
  auto proceed = [weak = std::weak_ptr(self_), once](bool signedOut) {
    auto held = weak.lock();
    if (!held || !*held || *once) return;
    *once = true;
    auto& window = **held;
    if (!signedOut && window.model_->account().session()) window.model_->account().endLocally();
    window.model_->deleteEverythingOnThisComputer();
  };
  account.signOut([proceed] { proceed(true); });
  QTimer::singleShot(services_.signOutWait, this, [proceed] { proceed(false); });
}

void SettingsWindow::showDiagnostics() {
  show();
  if (diagnostics_ || model_->setup().makingDiagnostics || !services_.diagnostics) return;
  // The maker keeps the setup's busy flag up while it works; the answer comes on the main thread
  // and opens the preview only while the window lives.
  services_.diagnostics->make([weak = std::weak_ptr(self_), this](std::optional<DiagnosticsLink::File> file) {
    auto held = weak.lock();
    if (!held || !*held || !file || diagnostics_) return;
    preview_ = *file;
    diagnostics_ = new DiagnosticsSheet(
        look_, file->text, [this] { saveDiagnostics(); }, this);
    connect(diagnostics_, &QDialog::finished, this, [this] {
      diagnostics_->deleteLater();
      diagnostics_ = nullptr;
      preview_.reset();
    });
    diagnostics_->open();
  });
}

void SettingsWindow::saveDiagnostics() {
  if (!diagnostics_ || !preview_) return;
  const auto to = services_.files->chooseJSONFile(*diagnostics_, QString::fromStdString(preview_->suggestedName));
  if (!to) return;
  offMainThread([maker = services_.diagnostics, text = preview_->text, to = *to, this] {
    const bool saved = maker && maker->save(text, to);
    return std::function<void()>([this, saved] {
      if (!diagnostics_) return;
      if (saved) {
        diagnostics_->accept();
      } else {
        diagnostics_->setSaveFailed(true);
      }
    });
  });
}

}  // namespace tallowmere::app::settings
