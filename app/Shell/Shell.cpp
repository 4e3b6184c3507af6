#include "app/Shell/Shell.hpp"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "app/Shell/PanelHost.hpp"
#include "app/Shell/Placement.hpp"
#include "app/Shell/Questions.hpp"
#include "app/Shell/RecordingPumpTimer.hpp"
#include "app/Shell/StatusItem.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/LoginItem.hpp"
#include "core/App/StatusItemDisplay.hpp"
#include "platform/App/LiveEnvironment.hpp"
#include "platform/App/ShutdownWatch.hpp"
#include "platform/App/TerminationSignals.hpp"
#include "platform/Capture/SystemEvents.hpp"
#include "platform/Capture/X11Display.hpp"
#include "platform/Store/InotifyFolderEvents.hpp"

namespace tallowmere::app {
namespace {

std::vector<Placement::Screen> screens() {
  std::vector<Placement::Screen> all;
  for (auto* screen : QGuiApplication::screens()) all.push_back({screen->geometry(), screen->availableGeometry()});
  return all;
}

}  // namespace

Shell::Shell(base::MainQueue& mainQueue) : mainQueue_(mainQueue), display_(std::make_shared<StatusItemDisplay>()) {}

Shell::~Shell() {
  // The watchers first: nothing may call into the model while it goes.
  systemEvents_.reset();
  shutdown_.reset();
  signals_.reset();
  statusItem_.reset();
  pump_.reset();
  quit_.reset();
  panel_.reset();
}

std::unique_ptr<Shell> Shell::start(const Options& options, base::MainQueue& mainQueue) {
  std::unique_ptr<Shell> shell(new Shell(mainQueue));
  auto environment = platform::LiveEnvironment::make(
      {options.executable, shell->display_, [shell = shell.get()](std::string_view key) { return shell->words(key); }});
  if (!environment) return nullptr;
  AppModel::Components components;
  components.folderEvents = [] { return std::make_unique<platform::InotifyFolderEvents>(); };
  shell->model_ = AppModel::make(std::move(*environment), mainQueue, std::move(components));
  shell->build(options);
  return shell;
}

// Until the string catalogue is in, a key shows as itself, as the catalogue shows a missing key.
std::string Shell::words(std::string_view key) const { return std::string(key); }

void Shell::build(const Options& options) {
  auto& model = *model_;
  model.recordingWillStart = [this] { publishDisplay(); };

  const bool tray = StatusItem::trayIsAvailable();
  panel_ = std::make_unique<PanelHost>(tray ? PanelHost::Kind::popup : PanelHost::Kind::window);
  if (tray) {
    statusItem_ = std::make_unique<StatusItem>(
        model_, StatusItem::Hooks{
                    .label = [this](StatusIcon icon) { return words("statusItem." + std::string(base::toText(icon))); },
                    .panelIsShown = [this] { return panel_->isShown(); },
                    .openPanel = [this](QRect item) { openPanel(item); },
                    .closePanel = [this] { closePanel(); },
                    .reducedMotion = [] { return false; },
                    .now = nullptr,
                });
    panel_->didClose = [this] { statusItem_->panelClosed(); };
  } else {
    panel_->didClose = [this] { model_->panelDidClose(); };
  }

  quit_ = std::make_unique<QuitCoordinator>(
      model_, QuitCoordinator::Hooks{.askToQuit = [this] { return Questions::askToQuit([this](auto key) { return words(key); }); },
                                     .closePanel = [this] { closePanel(); },
                                     .terminate = [this] { terminate(); }});
  pump_ = std::make_unique<RecordingPumpTimer>(
      model_, RecordingPumpTimer::Hooks{.panelIsShown = [this] { return panel_->isShown(); },
                                        .everyBeat = [this] { publishDisplay(); }});
  signals_ = std::make_unique<platform::TerminationSignals>([this](int) { quit(QuitCoordinator::Origin::system); });
  shutdown_ = std::make_unique<platform::ShutdownWatch>([this] { quit(QuitCoordinator::Origin::system); }, mainQueue_);
  // The session ending (the session manager's last word before it logs out) is the system's quit.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, [this] { quit(QuitCoordinator::Origin::system); });

  model.appDidLaunch(options.launchKind != LaunchKind::person);

  publishDisplay();
  dailyState_.setInterval(3600 * 1000);
  QObject::connect(&dailyState_, &QTimer::timeout, [weak = std::weak_ptr(model_)] {
    if (auto held = weak.lock()) held->recordDailyStateIfNeeded();
  });
  dailyState_.start();
  systemEvents_ = std::make_unique<platform::SystemEvents>(
      platform::SystemEvents::Callbacks{
          .willSleep = [model = model_] { model->systemWillSleep(); },
          .didWake = [model = model_] { model->systemDidWake(); },
          .screenLocked = [model = model_] { model->screenLocked(); },
          .screenUnlocked = [model = model_] { model->screenUnlocked(); },
          .volumeMounted = [model = model_] { model->volumesChanged(); },
          .volumeUnmounted = [model = model_] { model->volumesChanged(); },
          .displaySlept = [model = model_] { model->displayDidSleep(); },
          .displayWoke = [model = model_] { model->displayDidWake(); },
      },
      mainQueue_);

  // The program asks to be started at log-in once in its life, whatever the answer.
  Settings settings = model.environment().settings;  // copies share the one store
  if (!settings.loginItemRegisteredOnce()) {
    (void)model.environment().loginItem->setOn(true);
    settings.setLoginItemRegisteredOnce(true);
  }
  model.readLoginItem();

  // Without a tray the program would be invisible: its window opens at every start.
  if (!tray) openPanel({});
  if (options.recordAtLaunch) model.startRecording();
}

void Shell::openPanel(QRect item) {
  if (panel_->kind() == PanelHost::Kind::window) {
    panel_->open({});
    return;
  }
  // Trays that tell no place for the item: the panel comes up where the person clicked.
  if (item.isEmpty()) item = QRect(QCursor::pos(), QSize(0, 0));
  panel_->adjustSize();
  panel_->open(Placement::panelOrigin(panel_->size(), item, screens()));
}

void Shell::closePanel() {
  if (panel_ && panel_->isShown()) panel_->close();
}

void Shell::reopen() {
  if (panel_->isShown()) {
    panel_->raise();
    panel_->activateWindow();
    return;
  }
  if (statusItem_) model_->panelWillOpen();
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
  model_->appWillTerminate();
  QCoreApplication::quit();
}

}  // namespace tallowmere::app
