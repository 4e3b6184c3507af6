#include "app/Shell/Shell.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>
#include <map>

#include "app/Limit/LimitWindow.hpp"
#include "app/Meeting/MeetingWindowController.hpp"
#include "app/Panel/PanelActions.hpp"
#include "app/Panel/PanelView.hpp"
#include "app/Settings/DiagnosticsFileLink.hpp"
#include "app/Settings/SettingsWindow.hpp"
#include "app/Settings/SettingsWindows.hpp"
#include "app/Shell/ApprovalWindows.hpp"
#include "app/Shell/DesktopAnnouncer.hpp"
#include "app/Shell/HeldDeletionQuestions.hpp"
#include "app/Shell/LoginItemRegistration.hpp"
#include "app/Shell/MainMenu.hpp"
#include "app/Shell/NotificationClicks.hpp"
#include "app/Shell/NotificationWords.hpp"
#include "app/Shell/PanelHost.hpp"
#include "app/Shell/Questions.hpp"
#include "app/Shell/RecordingCommands.hpp"
#include "app/Shell/RecordingPumpTimer.hpp"
#include "app/Shell/ServiceCodeNotifier.hpp"
#include "app/Shell/ShareLinkOpening.hpp"
#include "app/Shell/ShellLibrary.hpp"
#include "app/Shell/ShellReports.hpp"
#include "app/Shell/ShellUpdates.hpp"
#include "app/Shell/StatusPanel.hpp"
#include "app/Shell/SystemWatchers.hpp"
#include "app/Shell/TermsWindowShowing.hpp"
#include "app/Shell/WebActions.hpp"
#include "app/Shell/WindowKeeper.hpp"
#include "app/UI/Announcer.hpp"
#include "app/Updates/UpdateBand.hpp"
#include "app/Updates/UpdateWindows.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/ForwardingCrashReportSending.hpp"
#include "core/App/StatusItemDisplay.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Library/OpenSource.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Localization/UILanguages.hpp"
#include "core/People/PeopleActsRecovery.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "platform/App/DesktopSettings.hpp"
#include "platform/App/FileManagerReveal.hpp"
#include "platform/App/LiveEnvironment.hpp"
#include "platform/App/ResourceFolder.hpp"
#include "platform/App/WebAddressOfBuild.hpp"
#include "platform/App/WebOpener.hpp"
#include "platform/Appearance/DesktopLook.hpp"
#include "platform/Diagnostics/ProgramWatch.hpp"
#include "platform/Network/QtNetworkPath.hpp"
#include "platform/Notifications/DesktopNotifier.hpp"
#include "platform/Reports/QtReportImageCoder.hpp"
#include "platform/Store/InotifyFolderEvents.hpp"

namespace tallowmere::app {

Shell::Shell(base::MainQueue& mainQueue, std::filesystem::path executable)
    : mainQueue_(mainQueue),
      strings_(L10n::Strings::load(platform::resourceFolder(executable) / L10n::Strings::folderName,
                                   L10n::uiLanguagesOfProcess())),
      display_(std::make_shared<StatusItemDisplay>()) {}

Shell::~Shell() {
  // The watchers first: nothing may call into the model while it goes.
  keeper_.reset();
  system_.reset();
  heldDeletions_.reset();
  approvalWindows_.reset();
  reports_.reset();
  settings_.reset();
  terms_.reset();
  limit_.reset();
  // The library window takes its menu bar with it; one never shown goes with the holder.
  library_.reset();
  pump_.reset();
  quit_.reset();
  panel_.reset();
}

std::unique_ptr<Shell> Shell::start(const Options& options, base::MainQueue& mainQueue) {
  std::unique_ptr<Shell> shell(new Shell(mainQueue, options.executable));
  auto* self = shell.get();
  // A debug build's own service double sends its codes to nobody: the person is shown each one.
  // The notifier comes after the environment, and the double may outlive the shell.
  auto codeNotifier = std::make_shared<ServiceCodeNotifier>();
  auto environment = platform::LiveEnvironment::make(
      {options.executable, shell->display_, [self](std::string_view key) { return self->words(key); }, options.secrets,
       options.identifiers, [codeNotifier](const std::string& code) { codeNotifier->show(code); }});
  if (!environment) return nullptr;
  // Notifications through the desktop's server; a click comes back on the main queue.
  environment->notifier = std::make_shared<platform::DesktopNotifier>(
      environment->log,
      [self](const AppNotification& notification) {
        auto text = notificationWords(*self->strings_, notification);
        return platform::DesktopNotifier::Words{std::move(text.title), std::move(text.body)};
      },
      [self](const AppNotification::Click::Action& action) {
        if (self->clicks_) self->clicks_->clicked(action);
      },
      mainQueue);
  codeNotifier->reach(environment->notifier);
  // The watch starts before the model: its reports wait for the sender the model makes.
  auto crashReports = std::make_shared<ForwardingCrashReportSending>();
  shell->watch_ = std::make_unique<platform::ProgramWatch>(platform::ProgramWatch::Setup{
      .environment = *environment, .executable = options.executable, .sender = crashReports});
  AppModel::Components components;
  components.crashReportStore = shell->watch_->store();
  components.crashReportsThrough = crashReports;
  components.folderEvents = [] { return std::make_unique<platform::InotifyFolderEvents>(); };
  components.documentEvents = [] { return std::make_unique<platform::InotifyFolderEvents>(0); };
  components.launchRecovery = std::make_shared<PeopleActsRecovery>();
  components.webBaseURL = webBaseOf(environment->account.serviceInUse, platform::builtWebAddress());
  components.openWebAddress = [self](const std::string& address) {
    // Made on first use: a run that never opens the web application never touches the bus for it.
    if (!self->webOpener_) self->webOpener_ = std::make_unique<platform::WebOpener>();
    self->webOpener_->open(address);
  };
  components.reportImages = std::make_shared<platform::QtReportImageCoder>();
  components.networkPath = std::make_shared<platform::QtNetworkPath>();
  shell->model_ = AppModel::make(std::move(*environment), mainQueue, std::move(components));
  shell->updates_ = shell->model_->updates().updatesModel();
  // The diagnostics file tells of the crash and stall watch (read where the file is made).
  shell->model_->senders().diagnosticsSources = {
      .onMainThread = nullptr,
      .whereMade = [watch = shell->watch_.get()](DiagnosticsBuilder::State& state) { watch->describe(state); }};
  shell->build(options);
  return shell;
}

std::string Shell::words(std::string_view key) const { return strings_->words(key); }

void Shell::build(const Options& options) {
  auto& model = *model_;
  files_ = std::make_unique<platform::FileManagerReveal>();
  clicks_ = std::make_unique<NotificationClicks>(
      model_, NotificationClicks::Hooks{
                  .panelIsShown = [this] { return panel_->isShown(); },
                  .showPanel = [this] { panel_->show(); },
                  .closePanel = [this] { closePanel(); },
                  .openLibraryOn = [this](const base::UUID& id) { library_->openOn(id, OpenSource::notification); },
                  .openMyReports = [this](std::optional<base::UUID> report) { reports_->openMyReports(report); },
                  .openSettings = [this](settings::SettingsTab tab) { openSettings(tab); },
                  .reveal = [this](const std::filesystem::path& file) { files_->reveal(file); }});
  modelHeard_.push_back(model.recordingWillStart.listen([this] { panel_->publishScreen(); }));
  model.openLibraryForNaming = [this](const base::UUID& id) { library_->openOn(id, std::nullopt); };

  panel_ = std::make_unique<StatusPanel>(model_->held(model_->recording()), *strings_, display_, [this] {
    if (pump_) pump_->panelShown();  // its live meters move at once
  });
  recording_ = std::make_unique<RecordingCommands>(model_, *strings_, [this] { closePanel(); });
  quit_ = std::make_unique<QuitCoordinator>(
      model_, QuitCoordinator::Hooks{
                  .askToQuit = [this] { return Questions::askToQuit([this](auto key) { return words(key); }); },
                  .closePanel = [this] { closePanel(); },
                  .terminate = [this] { terminate(); }});
  pump_ = std::make_unique<RecordingPumpTimer>(
      model_->held(model_->recording()), RecordingPumpTimer::Hooks{.panelIsShown = [this] { return panel_->isShown(); },
                                                                   .everyBeat = [this] { panel_->publishScreen(); }});
  system_ = std::make_unique<SystemWatchers>(mainQueue_, [this] { quit(QuitCoordinator::Origin::system); });
  // A window of the program coming to the front: the replies to the person's reports are asked for.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) model_->senders().appBecameActive();
  });
  // Deletions held back are asked about whenever the program becomes active, after start-up
  // (below) and as the account's sync status changes.
  heldDeletions_ = std::make_unique<HeldDeletionQuestions>(model_, *strings_);
  shareLinks_ = std::make_unique<ShareLinkOpening>(model_, *strings_, mainQueue_);
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && heldDeletions_) heldDeletions_->askIfNeeded();
  });

  // The meeting window follows the model's meeting window state: it shows with each recording.
  meetingWindow_ =
      MeetingWindowController::forDesktop(model_, *strings_, display_, [this] { recording_->askAndDiscard(); });
  settings_ = std::make_unique<settings::SettingsWindows>(
      model_, *strings_, mainQueue_, std::make_shared<settings::DiagnosticsFileLink>(model_->held(model_->senders())),
      [this] { library_->openOnPeopleSharing(); });
  // Requests of other devices to join the account, each in a window of its own while signed in.
  approvalWindows_ = std::make_unique<ApprovalWindows>(
      model_, settings::Look{*strings_, platform::currentDesktopLook().appearance}, [] {
        auto* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
      });
  consentSeen_ = model.consent().changeNotifier().observe([this] { watch_->consentChanged(); });
  updating_ = std::make_unique<ShellUpdates>(model_, updates_, *strings_, mainQueue_);
  reports_ = std::make_unique<ShellReports>(
      model_, updates_, *strings_,
      ShellReports::Hooks{
          .closePanel = [this] { closePanel(); },
          .makeAccount = [this] { settingsWindow().showCreateAccount(); },
          .openAccount = [this] { openSettings(settings::SettingsTab::account); },
          .showReleaseNotes = [this] { updating_->updateWindows().showReleaseNotes(); },
          .isPanel =
              [this](const QWidget& window) { return &window == static_cast<const QWidget*>(&panel_->host()); }});
  // Once everything on this computer is deleted the program ends, on the next turn of its loop.
  modelHeard_.push_back(
      model.localDataDeleted.listen([this] { QTimer::singleShot(0, qApp, [this] { terminate(); }); }));
  buildMenu();
  // The menu's key equivalents (Library, Settings, Quit…) work in the meeting window too, also while
  // the library window is closed.
  MainMenu::attach(*menu_, *meetingWindow_);
  terms_ = std::make_unique<TermsWindowShowing>(model_, *strings_, *menu_, [this] { return panel_->popupFrame(); });
  buildPanel();
  model.lifecycle().appDidLaunch(options.launchKind != LaunchKind::person);
  updating_->startUpdater(options.executable, [this] { terminate(); });

  panel_->publishScreen();
  dailyState_.setInterval(3600 * 1000);
  QObject::connect(&dailyState_, &QTimer::timeout, [weak = std::weak_ptr(model_)] {
    if (auto held = weak.lock()) held->records().recordDailyStateIfNeeded();
  });
  dailyState_.start();
  system_->watchSystemEvents(model_, *approvalWindows_);

  Settings settings = model.environment().settings;  // copies share the one store
  // Only an installed program asks to open at log-in by itself: an entry naming a build folder
  // would start whatever that folder holds later, or nothing.
  if (platform::isInstalled(options.executable) && registerLoginItemOnce(settings, *model.environment().loginItem) &&
      model.environment().loginItem->isOn())
    model.environment().notifier->show(AppNotification{AppNotification::OpensAtLogin{}});
  model.lifecycle().readLoginItem();

  // A person's start shows the library; without a tray the program would be invisible, so its
  // library window opens at every start, and closing its last window quits it (finishing a
  // recording under way first, as the quit coordinator does): a program left running without a
  // window or an item could only be reached by starting it again.
  const bool tray = panel_->hasTray();
  if (!tray || options.launchKind == LaunchKind::person) library_->open(true);
  if (!tray) {
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [this] { quit(QuitCoordinator::Origin::person); });
    // A quit turned down (Keep Recording), or the meeting window gone after it: the program is
    // never left running with nothing to reach it by.
    keeper_ = std::make_unique<WindowKeeper>(
        WindowKeeper::Hooks{.mayBringBack = [this] { return !quit_->hasTerminated() && !quit_->isWaitingForStart(); },
                            .bringBack = [this] { library_->open(false); }});
  }
  terms_->showAtLaunch();
  // With the terms accepted, a required update the feed offers is asked about once, after start-up.
  if (model_->termsAccepted())
    QTimer::singleShot(0, qApp, [this] { updating_->updateWindows().askRequiredUpdateIfNeeded(); });
  QTimer::singleShot(0, qApp, [this] { heldDeletions_->askIfNeeded(); });
}

// The menu bar goes with the library window, which shows it; its commands reach the other
// windows through their key equivalents.
void Shell::buildMenu() {
  auto menu = MainMenu::make(
      {.of = [this](std::string_view key) { return QString::fromStdString(words(key)); },
       .withAppName =
           [this](std::string_view key) {
             return QString::fromStdString(strings_->fill(
                 key, std::vector{L10n::Argument::text("app", QApplication::applicationDisplayName().toStdString())}));
           }},
      {.openSettings = [this] { openSettings(std::nullopt); },
       .openLibrary = [this] { reopen(); },
       .openAbout = closingPanel([this] { updating_->updateWindows().openAbout(); }),
       .openAcknowledgements =
           [this] { settings_->showAcknowledgements(settings::AcknowledgementsWindow::Source::menu); },
       // Without a feed the command opens the updates card, which says why nothing can be checked.
       .checkForUpdates =
           [this] {
             openSettings(settings::SettingsTab::general);
             updating_->checkNow();
           },
       .quit = [this] { quit(QuitCoordinator::Origin::person); },
       .canCheckForUpdates = [this] { return updating_->canCheck(); }});
  menu_ = menu.get();
  MainMenu::attach(*menu_, panel_->host());
  library_ = std::make_unique<ShellLibrary>(
      model_, *strings_, mainQueue_, std::move(menu),
      ShellLibrary::Hooks{.closePanel = [this] { closePanel(); },
                          .openSettings = [this](std::optional<settings::SettingsTab> tab) { openSettings(tab); },
                          .finishRecording = [this] { recording_->finish(); },
                          .openReportBug = [this] { reports_->openReportWindow(); },
                          .openMyReports = [this] { reports_->openMyReports(std::nullopt); },
                          .reveal = [this](const std::filesystem::path& file) { files_->reveal(file); }});
}

// The panel's content and the recording-length prompt, both over the one model.
void Shell::buildPanel() {
  const auto look = platform::currentDesktopLook();
  const auto appearance = look.appearance;
  auto* view = new PanelView(model_, panelActions(), *strings_, appearance);
  view->setReduceMotion(look.reduceMotion);
  view->placeUpdateBand(new UpdateBand(
      model_->held(model_->updates()), updates_,
      {.showUpdate = closingPanel([this] { updating_->updateWindows().showWaiting(); }),
       .openDownload =
           [] {
             QDesktopServices::openUrl(
                 QUrl(QString::fromStdString(LegalDocuments::downloadAddress(LegalDocuments::site(std::nullopt)))));
           }},
      *strings_, appearance));
  panel_->host().setContent(view);
  limit_ = std::make_unique<LimitWindow>(model_, *strings_, appearance);
  limit_->announce = [this](const std::string& sentence) { announce(*limit_, sentence); };
}

PanelActions Shell::panelActions() {
  // The desktop's pages are looked up once: the desktop does not change while the program runs.
  using Pages = std::map<SystemSettingsLink, std::optional<platform::DesktopSettings::Page>>;
  auto pages = std::make_shared<Pages>();
  for (auto link : {SystemSettingsLink::microphone, SystemSettingsLink::systemAudioRecording,
                    SystemSettingsLink::camera, SystemSettingsLink::soundInput})
    (*pages)[link] = platform::DesktopSettings::page(link);
  return {
      .close = [this] { closePanel(); },
      .openLibrary = [this] { reopen(); },
      .openSettings = [this] { openSettings(std::nullopt); },
      .openSystemSettings =
          [pages](SystemSettingsLink link) {
            if (const auto& page = pages->at(link)) (void)platform::DesktopSettings::open(*page);
          },
      .systemSettingsPage = [pages](SystemSettingsLink link) -> std::optional<SystemSettingsPage> {
        const auto& page = pages->at(link);
        return page ? std::optional(page->kind) : std::nullopt;
      },
      .askToDiscard = [this] { recording_->askToDiscard(); },
      .quit = [this] { quit(QuitCoordinator::Origin::person); },
      .openMeetingDetails = [this] { recording_->openMeetingDetails(); },
      .finishAndTranscribe = [this] { recording_->finish(); },
      .showTerms = closingPanel([this] {
        if (model_->showTerms) model_->showTerms(false);
      }),
      .showUpdate = closingPanel([this] { updating_->updateWindows().showWaiting(); }),
      .openTranscriptionSettings = [this] { openSettings(settings::SettingsTab::transcription); },
      .useOwnKey = closingPanel([this] { settingsWindow().showOwnKey(); }),
  };
}

void Shell::openSettings(std::optional<settings::SettingsTab> tab) {
  closePanel();
  settingsWindow().show(tab);
}

settings::SettingsWindow& Shell::settingsWindow() {
  auto& window = settings_->settings();
  // The menu's key equivalents (Close, Quit, Library…) work in the settings window too.
  if (!settingsHasKeys_) {
    MainMenu::attach(*menu_, window);
    updating_->placeCard(window);
  }
  settingsHasKeys_ = true;
  return window;
}

void Shell::closePanel() {
  if (panel_) panel_->close();
}

std::function<void()> Shell::closingPanel(std::function<void()> command) {
  return [this, command = std::move(command)] {
    closePanel();
    command();
  };
}

// Another launch, or the menu's and the panel's Library: the library window comes forward, as at
// a person's start.
void Shell::reopen() {
  closePanel();
  library_->open(false);
}

void Shell::openLink(const std::string& link) {
  if (shareLinks_) shareLinks_->open(link);
}

void Shell::quit(QuitCoordinator::Origin origin) { quit_->quit(origin); }

void Shell::terminate() {
  closePanel();
  model_->lifecycle().appWillTerminate();
  if (updating_) updating_->installStagedUpdate();
  watch_->finish();
  // The quit is decided: no window may turn it down now. (A plain quit asks every window to close
  // first, and one that refuses, such as an approval window, which only its Done button closes,
  // would keep the program running with its model already ended.)
  QCoreApplication::exit(0);
}

}  // namespace tallowmere::app
