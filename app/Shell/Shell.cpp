#include "app/Shell/Shell.hpp"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>
#include <map>
#include <mutex>

#include "app/FirstRun/FirstRunWindow.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/Limit/LimitWindow.hpp"
#include "app/Meeting/MeetingWindowController.hpp"
#include "app/Panel/PanelActions.hpp"
#include "app/Panel/PanelView.hpp"
#include "app/Reports/MyReportsWindowController.hpp"
#include "app/Reports/ReportScreenshot.hpp"
#include "app/Reports/ReportWindowController.hpp"
#include "app/Settings/DiagnosticsFileLink.hpp"
#include "app/Settings/SettingsWindow.hpp"
#include "app/Settings/SettingsWindows.hpp"
#include "app/Shell/ApprovalWindows.hpp"
#include "app/Shell/DesktopAnnouncer.hpp"
#include "app/Shell/HeldDeletionQuestions.hpp"
#include "app/Shell/LoginItemRegistration.hpp"
#include "app/Shell/MainMenu.hpp"
#include "app/Shell/NotificationWords.hpp"
#include "app/Shell/PanelFollower.hpp"
#include "app/Shell/PanelHost.hpp"
#include "app/Shell/Placement.hpp"
#include "app/Shell/Questions.hpp"
#include "app/Shell/RecordingPumpTimer.hpp"
#include "app/Shell/ShareLinkOpening.hpp"
#include "app/Shell/ShellReportModels.hpp"
#include "app/Shell/ShellUpdates.hpp"
#include "app/Shell/StatusItem.hpp"
#include "app/Shell/WebActions.hpp"
#include "app/Shell/WindowKeeper.hpp"
#include "app/UI/Announcer.hpp"
#include "app/Updates/UpdateBand.hpp"
#include "app/Updates/UpdateWindows.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/AccountModel/WebHandover.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/AudioImports.hpp"
#include "core/App/ForwardingCrashReportSending.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/StatusItemDisplay.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/Library/RecordPlayerLink.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Localization/UILanguages.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingWindow.hpp"
#include "core/People/LibraryPeople.hpp"
#include "core/People/PeopleActsRecovery.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleSort.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Settings/LaunchSettings.hpp"
#include "core/Shares/ShareLinkSite.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Updates/UpdaterController.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "platform/App/DesktopSettings.hpp"
#include "platform/App/FileManagerReveal.hpp"
#include "platform/App/LiveEnvironment.hpp"
#include "platform/App/ResourceFolder.hpp"
#include "platform/App/ShutdownWatch.hpp"
#include "platform/App/TerminationSignals.hpp"
#include "platform/App/WebAddressOfBuild.hpp"
#include "platform/App/WebOpener.hpp"
#include "platform/Appearance/DesktopLook.hpp"
#include "platform/Capture/SystemEvents.hpp"
#include "platform/Capture/X11Display.hpp"
#include "platform/Diagnostics/ProgramWatch.hpp"
#include "platform/Network/QtNetworkPath.hpp"
#include "platform/Notifications/DesktopNotifier.hpp"
#include "platform/Reports/QtReportImageCoder.hpp"
#include "platform/Store/InotifyFolderEvents.hpp"

namespace tallowmere::app {
namespace {

std::vector<Placement::Screen> screens() {
  std::vector<Placement::Screen> all;
  for (auto* screen : QGuiApplication::screens()) all.push_back({screen->geometry(), screen->availableGeometry()});
  return all;
}

// The notifier the double's codes go to once the shell has made it; a code sent before that (none
// can be: nobody has asked for one yet) shows on standard error alone. Called on the double's
// threads.
class ShellCodeNotifier {
 public:
  void reach(std::shared_ptr<Notifier> notifier) {
    std::lock_guard held(lock_);
    notifier_ = std::move(notifier);
  }
  void show(const std::string& code) {
    std::shared_ptr<Notifier> notifier;
    {
      std::lock_guard held(lock_);
      notifier = notifier_;
    }
    if (notifier) notifier->show(AppNotification{AppNotification::ServiceDoubleCode{code}});
  }

 private:
  std::mutex lock_;
  std::shared_ptr<Notifier> notifier_;
};

}  // namespace

Shell::Shell(base::MainQueue& mainQueue, std::filesystem::path executable)
    : mainQueue_(mainQueue),
      strings_(L10n::Strings::load(platform::resourceFolder(executable) / L10n::Strings::folderName,
                                   L10n::uiLanguagesOfProcess())),
      display_(std::make_shared<StatusItemDisplay>()) {}

Shell::~Shell() {
  // The watchers first: nothing may call into the model while it goes.
  keeper_.reset();
  systemEvents_.reset();
  heldDeletions_.reset();
  approvalWindows_.reset();
  shutdown_.reset();
  signals_.reset();
  follower_.reset();
  statusItem_.reset();
  reportWindow_.reset();
  myReports_.reset();
  reportModels_.reset();
  settings_.reset();
  firstRun_.reset();
  limit_.reset();
  // The library window takes its menu bar with it; one never shown leaves it here.
  library_.reset();
  menuHeld_.reset();
  pump_.reset();
  quit_.reset();
  panel_.reset();
}

std::unique_ptr<Shell> Shell::start(const Options& options, base::MainQueue& mainQueue) {
  std::unique_ptr<Shell> shell(new Shell(mainQueue, options.executable));
  auto* self = shell.get();
  // A debug build's own service double sends its codes to nobody: the person is shown each one.
  // The notifier comes after the environment, and the double may outlive the shell.
  auto codeNotifier = std::make_shared<ShellCodeNotifier>();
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
      [self](const AppNotification::Click::Action& action) { self->notificationClicked(action); }, mainQueue);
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

namespace {

L10n::Key statusLabel(StatusIcon icon) {
  switch (icon) {
    case StatusIcon::recording:
      return L10n::statusItemRecording;
    case StatusIcon::paused:
      return L10n::statusItemPaused;
    case StatusIcon::needsNames:
      return L10n::statusItemNeedsNames;
    case StatusIcon::transcribing:
      return L10n::statusItemTranscribing;
    case StatusIcon::idle:
      break;
  }
  return L10n::statusItemIdle;
}

}  // namespace

void Shell::build(const Options& options) {
  auto& model = *model_;
  files_ = std::make_unique<platform::FileManagerReveal>();
  modelHeard_.push_back(model.recordingWillStart.listen([this] { publishDisplay(); }));
  model.openLibraryForNaming = [this](const base::UUID& id) { openLibraryOn(id, std::nullopt); };

  const bool tray = StatusItem::trayIsAvailable();
  panel_ = std::make_unique<PanelHost>(tray ? PanelHost::Kind::popup : PanelHost::Kind::window);
  if (tray) {
    statusItem_ = std::make_unique<StatusItem>(
        model_->held(model_->recording()),
        StatusItem::Hooks{
            .label = [this](StatusIcon icon) { return strings_->words(statusLabel(icon)); },
            .panelIsShown = [this] { return panel_->isShown(); },
            .openPanel = [this](QRect item) { openPanel(item); },
            .closePanel = [this] { closePanel(); },
            .reducedMotion = [] { return platform::currentDesktopLook().reduceMotion; },
            .now = nullptr,
            .wordsChangedWhileOpen =
                [this] {
                  if (follower_) follower_->start();
                },
        });
    follower_ = std::make_unique<PanelFollower>(PanelFollower::Hooks{
        .itemGeometry = [this] { return statusItem_->geometry(); },
        .panelIsShown = [this] { return panel_->isShown(); },
        .place = [this](QRect item) { panel_->move(Placement::panelOrigin(panel_->size(), item, screens())); }});
    QObject::connect(panel_.get(), &PanelHost::didClose, panel_.get(), [this] { statusItem_->panelClosed(); });
  } else {
    QObject::connect(panel_.get(), &PanelHost::didClose, panel_.get(), [this] { model_->recording().panelDidClose(); });
  }

  quit_ = std::make_unique<QuitCoordinator>(
      model_, QuitCoordinator::Hooks{
                  .askToQuit = [this] { return Questions::askToQuit([this](auto key) { return words(key); }); },
                  .closePanel = [this] { closePanel(); },
                  .terminate = [this] { terminate(); }});
  pump_ = std::make_unique<RecordingPumpTimer>(
      model_->held(model_->recording()), RecordingPumpTimer::Hooks{.panelIsShown = [this] { return panel_->isShown(); },
                                                                   .everyBeat = [this] { publishDisplay(); }});
  signals_ = std::make_unique<platform::TerminationSignals>([this](int) { quit(QuitCoordinator::Origin::system); });
  shutdown_ = std::make_unique<platform::ShutdownWatch>([this] { quit(QuitCoordinator::Origin::system); }, mainQueue_);
  // The session ending (the session manager's last word before it logs out) is the system's quit.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, [this] { quit(QuitCoordinator::Origin::system); });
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
  meetingWindow_ = MeetingWindowController::forDesktop(model_, *strings_, display_, [this] {
    const auto length = DisplayFormats::audioLength(model_->recording().recordingLength(), strings_->locale());
    if (Questions::askToDiscard([this](auto key) { return words(key); },
                                strings_->fill(L10n::discardDetailFormat, {L10n::Argument::text("length", length)})))
      model_->recording().discardRecording();
  });
  settings_ = std::make_unique<settings::SettingsWindows>(
      model_, *strings_, mainQueue_, std::make_shared<settings::DiagnosticsFileLink>(model_->held(model_->senders())),
      [this] { openLibraryOnPeopleSharing(); });
  // Requests of other devices to join the account, each in a window of its own while signed in.
  approvalWindows_ = std::make_unique<ApprovalWindows>(
      model_, settings::Look{*strings_, platform::currentDesktopLook().appearance}, [] {
        auto* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
      });
  consentSeen_ = model.consent().changeNotifier().observe([this] { watch_->consentChanged(); });
  updating_ = std::make_unique<ShellUpdates>(model_, updates_, *strings_, mainQueue_);
  buildReports();
  // Once everything on this computer is deleted the program ends, on the next turn of its loop.
  modelHeard_.push_back(
      model.localDataDeleted.listen([this] { QTimer::singleShot(0, qApp, [this] { terminate(); }); }));
  buildMenu();
  // The menu's key equivalents (Library, Settings, Quit…) work in the meeting window too, also while
  // the library window is closed.
  MainMenu::attach(*menu_, *meetingWindow_);
  buildTerms();
  buildPanel();
  model.lifecycle().appDidLaunch(options.launchKind != LaunchKind::person);
  updating_->startUpdater(options.executable, [this] { terminate(); });

  publishDisplay();
  dailyState_.setInterval(3600 * 1000);
  QObject::connect(&dailyState_, &QTimer::timeout, [weak = std::weak_ptr(model_)] {
    if (auto held = weak.lock()) held->records().recordDailyStateIfNeeded();
  });
  dailyState_.start();
  systemEvents_ = std::make_unique<platform::SystemEvents>(
      platform::SystemEvents::Callbacks{
          .willSleep =
              [this, model = model_] {
                model->lifecycle().systemWillSleep();
                approvalWindows_->systemWillSleep();
              },
          .didWake =
              [this, model = model_] {
                model->lifecycle().systemDidWake();
                approvalWindows_->systemDidWake();
              },
          .screenLocked = [model = model_] { model->recording().screenLocked(); },
          .screenUnlocked = [model = model_] { model->recording().screenUnlocked(); },
          .volumeMounted = [model = model_] { model->lifecycle().volumesChanged(); },
          .volumeUnmounted = [model = model_] { model->lifecycle().volumesChanged(); },
          .displaySlept = [model = model_] { model->recording().displayDidSleep(); },
          .displayWoke = [model = model_] { model->recording().displayDidWake(); },
      },
      mainQueue_);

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
  if (!tray || options.launchKind == LaunchKind::person) openLibrary(true);
  if (!tray) {
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [this] { quit(QuitCoordinator::Origin::person); });
    // A quit turned down (Keep Recording), or the meeting window gone after it: the program is
    // never left running with nothing to reach it by.
    keeper_ = std::make_unique<WindowKeeper>(
        WindowKeeper::Hooks{.mayBringBack = [this] { return !quit_->hasTerminated() && !quit_->isWaitingForStart(); },
                            .bringBack = [this] { openLibrary(false); }});
  }
  showTermsAtLaunch();
  QTimer::singleShot(0, qApp, [this] { heldDeletions_->askIfNeeded(); });
}

void Shell::buildMenu() {
  menuHeld_ = MainMenu::make(
      {.of = [this](std::string_view key) { return QString::fromStdString(words(key)); },
       .withAppName =
           [this](std::string_view key) {
             return QString::fromStdString(strings_->fill(
                 key, std::vector{L10n::Argument::text("app", QApplication::applicationDisplayName().toStdString())}));
           }},
      {.openSettings = [this] { openSettings(std::nullopt); },
       .openLibrary =
           [this] {
             closePanel();
             openLibrary(false);
           },
       .openAbout =
           [this] {
             closePanel();
             updating_->updateWindows().openAbout();
           },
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
  menu_ = menuHeld_.get();
  MainMenu::attach(*menu_, *panel_);
}

// The panel's content and the recording-length prompt, both over the one model.
void Shell::buildPanel() {
  const auto look = platform::currentDesktopLook();
  const auto appearance = look.appearance;
  auto* view = new PanelView(model_, panelActions(), *strings_, appearance);
  view->setReduceMotion(look.reduceMotion);
  view->placeUpdateBand(new UpdateBand(
      model_->held(model_->updates()), updates_,
      {.showUpdate =
           [this] {
             closePanel();
             updating_->updateWindows().showWaiting();
           },
       .openDownload =
           [] {
             QDesktopServices::openUrl(
                 QUrl(QString::fromStdString(LegalDocuments::downloadAddress(LegalDocuments::site(std::nullopt)))));
           }},
      *strings_, appearance));
  panel_->setContent(view);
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
      .openLibrary =
          [this] {
            closePanel();
            openLibrary(false);
          },
      .openSettings = [this] { openSettings(std::nullopt); },
      .openSystemSettings =
          [pages](SystemSettingsLink link) {
            if (const auto& page = pages->at(link)) (void)platform::DesktopSettings::open(*page);
          },
      .systemSettingsPage = [pages](SystemSettingsLink link) -> std::optional<SystemSettingsPage> {
        const auto& page = pages->at(link);
        return page ? std::optional(page->kind) : std::nullopt;
      },
      .askToDiscard = [this] { askToDiscard(); },
      .quit = [this] { quit(QuitCoordinator::Origin::person); },
      .openMeetingDetails = [this] { openMeetingDetails(); },
      .finishAndTranscribe = [this] { finishAndTranscribe(); },
      .showTerms =
          [this] {
            closePanel();
            if (model_->showTerms) model_->showTerms(false);
          },
      .showUpdate =
          [this] {
            closePanel();
            updating_->updateWindows().showWaiting();
          },
      .openTranscriptionSettings = [this] { openSettings(settings::SettingsTab::transcription); },
      .useOwnKey =
          [this] {
            closePanel();
            settingsWindow().showOwnKey();
          },
  };
}

void Shell::askToDiscard() {
  if (!model_->isRecordingOrPaused()) return;
  closePanel();
  const auto detail = strings_->fill(
      L10n::discardDetailFormat,
      {L10n::Argument::text("length",
                            DisplayFormats::audioLength(model_->recording().recordingLength(), strings_->locale()))});
  if (Questions::askToDiscard([this](auto key) { return words(key); }, detail)) model_->recording().discardRecording();
}

// The meeting window comes forward only while a meeting runs; the model keeps its shown state.
void Shell::openMeetingDetails() {
  auto meeting = model_->recording().meeting();
  if (!meeting) return;
  closePanel();
  meeting->windowOpened();
  model_->meetingWindow().show(MeetingWindowShowing::fromPanel);
}

// A meeting with a title finishes at once; an untitled one pauses, and its window comes forward
// to ask for the title.
void Shell::finishAndTranscribe() {
  if (!model_->isRecordingOrPaused()) return;
  closePanel();
  if (!model_->recording().beginFinish()) return;
  if (const auto& meeting = model_->recording().meeting()) meeting->windowOpened();
  model_->meetingWindow().show(MeetingWindowShowing::fromPanel);
}

void Shell::buildTerms() {
  firstRun_ = std::make_unique<FirstRunWindow>(
      model_,
      FirstRunWindow::Words{
          .of = [this](std::string_view key) { return QString::fromStdString(words(key)); },
          .changedSince =
              [this](ConsentModel::Date date) {
                return QString::fromStdString(strings_->fill(
                    L10n::termsChangedFormat,
                    {L10n::Argument::text("date", strings_->longDate(date, L10n::Strings::Zone::local))}));
              }},
      LegalDocuments::site(std::nullopt),
      [](const std::string& address) { QDesktopServices::openUrl(QUrl(QString::fromStdString(address))); });
  MainMenu::attach(*menu_, *firstRun_);
  QObject::connect(firstRun_.get(), &FirstRunWindow::closed, firstRun_.get(), [weak = std::weak_ptr(model_)] {
    if (auto model = weak.lock()) model->setTermsWindowOpen(false);
  });
  model_->showTerms = [this](bool nearPanel) {
    model_->setTermsWindowOpen(true);
    const bool besidePanel = nearPanel && panel_->isShown() && panel_->kind() == PanelHost::Kind::popup;
    firstRun_->showNear(besidePanel ? std::optional(panel_->frameGeometry()) : std::nullopt);
  };
}

// The first launch is noted; a launch without accepted terms asks for them, not near the panel.
void Shell::showTermsAtLaunch() {
  Settings settings = model_->environment().settings;
  if (!settings.launch().firstLaunchDone()) settings.launch().setFirstLaunchDone(true);
  if (!model_->termsAccepted() && model_->showTerms) model_->showTerms(false);
  // With the terms accepted, a required update the feed offers is asked about once, after start-up.
  if (model_->termsAccepted())
    QTimer::singleShot(0, qApp, [this] { updating_->updateWindows().askRequiredUpdateIfNeeded(); });
}

// A click on a notification; one that names no place closes the panel.
void Shell::notificationClicked(const AppNotification::Click::Action& action) {
  using Click = AppNotification::Click;
  if (std::holds_alternative<Click::OpenPanel>(action)) {
    if (!panel_->isShown()) showPanel();
    return;
  }
  if (const auto* reveal = std::get_if<Click::RevealCopy>(&action)) return revealCopy(reveal->recordingID);
  if (const auto* open = std::get_if<Click::OpenLibrary>(&action))
    return openLibraryOn(open->recordingID, OpenSource::notification);
  if (const auto* naming = std::get_if<Click::OpenLibraryForNaming>(&action)) {
    model_->openedForNaming(AppModel::NamingOpening::notification);
    return openLibraryOn(naming->recordingID, OpenSource::notification);
  }
  if (const auto* reports = std::get_if<Click::OpenMyReports>(&action)) return openMyReports(reports->reportID);
  closePanel();
  if (std::holds_alternative<Click::OpenAccountSettings>(action)) openSettings(settings::SettingsTab::account);
  if (std::holds_alternative<Click::OpenGeneralSettings>(action)) openSettings(settings::SettingsTab::general);
}

// The record's Markdown copy, selected in the file manager; while the copier cannot say where the
// copy is, the library window comes forward on the record instead.
void Shell::revealCopy(const base::UUID& recordID) {
  closePanel();
  const auto* copier = model_->copier();
  const auto& store = model_->records().recordStore();
  const auto row = store ? store->record(recordID) : std::nullopt;
  const auto location = copier && row ? copier->location(*row) : std::nullopt;
  if (location) return files_->reveal(*location);
  openLibraryOn(recordID, OpenSource::notification);
}

// The library window, opened on one record.
void Shell::openLibraryOn(const base::UUID& recordID, std::optional<OpenSource> from) {
  closePanel();
  openLibrary(false);
  library_->library().openRecord().select(recordID, from);
}

void Shell::openPanel(QRect item) {
  if (panel_->kind() == PanelHost::Kind::window) {
    panel_->open({});
  } else {
    // Trays that tell no place for the item: the panel comes up where the person clicked.
    if (item.isEmpty()) item = QRect(QCursor::pos(), QSize(0, 0));
    panel_->open(Placement::panelOrigin(panel_->size(), item, screens()));
  }
  if (pump_) pump_->panelShown();  // its live meters move at once
}

// The library window on the people screen, listing the people every meeting is shared with.
void Shell::openLibraryOnPeopleSharing() {
  openLibrary(false);
  auto& library = library_->library();
  if (!library.libraryPeople) return;
  library.libraryPeople->model().showSharing();
}

// The library window is made on first use and kept; it follows the application model.
void Shell::openLibrary(bool byLaunch) {
  if (!library_) {
    auto live =
        std::make_shared<LiveLibraryApp>(model_, mainQueue_, std::make_shared<RecordPlayerLink>(model_->player()));
    auto library = LibraryModel::make(std::move(live));
    LibraryPeople::attach(*library, model_);
    // The share controls follow the running sharing pass: enabled while an account is signed in.
    library->sharing().attachSharing(model_->sync().librarySharing());
    std::weak_ptr<LibraryModel> weakLibrary = library;
    LibraryActions actions;
    actions.recording.start = [this] { model_->recording().startRecording(); };
    actions.recording.canStart = [this] { return model_->recording().canStartRecording(); };
    actions.recording.waitsForTerms = [this] { return model_->recording().startWaitsForTerms(); };
    actions.recording.showTerms = [this] {
      if (model_->showTerms) model_->showTerms(false);
    };
    actions.recording.finish = [this] { finishAndTranscribe(); };
    actions.recording.activity = [this] { return model_->state().recording; };
    actions.importFiles = [weakLibrary](const std::vector<std::filesystem::path>& files) -> std::int64_t {
      auto held = weakLibrary.lock();
      return held ? held->media().importFiles(files) : 0;
    };
    actions.importRefusal = [this] { return model_->imports().refusal(); };
    actions.clearImportRefusal = [this] { model_->imports().clearRefusal(); };
    actions.openSettings = [this] { openSettings(std::nullopt); };
    actions.reveal = [this](const std::filesystem::path& file) { files_->reveal(file); };
    actions.openReportBug = [this] { openReportWindow(); };
    actions.openMyReports = [this] { openMyReports(std::nullopt); };
    actions.web = webActionsOf(*model_);
    actions.shareSite = shareLinkSite(model_->environment().account.serviceInUse);
    library->openTranscriptionSettings = [this] { openSettings(settings::SettingsTab::transcription); };
    library->openDownloadedRecordings = [this] { openSettings(settings::SettingsTab::general); };
    library_ = std::make_unique<LibraryWindow>(std::move(library), std::move(actions), *strings_,
                                               platform::currentDesktopLook().appearance);
    library_->follow(model_->changeNotifier());
    library_->attachCommands(*menu_);
    library_->setMenuBar(menuHeld_.release());
  }
  library_->present(byLaunch);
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
  if (panel_ && panel_->isShown()) panel_->close();
}

// Another launch: the library window comes forward, as at a person's start.
void Shell::reopen() {
  closePanel();
  openLibrary(false);
}

void Shell::openLink(const std::string& link) {
  if (shareLinks_) shareLinks_->open(link);
}

void Shell::showPanel() {
  if (panel_->isShown()) {
    panel_->raise();
    panel_->activateWindow();
    return;
  }
  model_->recording().panelWillOpen();
  openPanel(statusItem_ ? statusItem_->geometry() : QRect());
}

void Shell::quit(QuitCoordinator::Origin origin) { quit_->quit(origin); }

// The number of the screen that shows the status item (else the panel), as the X server names its
// monitors; kept until a screen is known again. Asked of the X server only when the screen changed.
void Shell::publishDisplay() {
  QScreen* screen = nullptr;
  if (statusItem_ && !statusItem_->geometry().isEmpty())
    screen = QGuiApplication::screenAt(statusItem_->geometry().center());
  if (!screen && panel_ && panel_->isShown()) screen = panel_->screen();
  if (!screen || screen->name() == publishedScreen_) return;
  publishedScreen_ = screen->name();
  display_->publish(platform::x11MonitorID(publishedScreen_.toStdString()));
}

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
