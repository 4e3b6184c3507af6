#include "app/Shell/Application.hpp"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Shell/KeyringWaitWindow.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Localization/UILanguages.hpp"
#include "core/Secrets/IdentifiersLoader.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "platform/App/DebugInstance.hpp"
#include "platform/App/LiveEnvironment.hpp"
#include "platform/App/QtMainQueue.hpp"
#include "platform/App/ResourceFolder.hpp"
#include "platform/App/SingleInstance.hpp"
#include "platform/App/TerminationSignals.hpp"

namespace tallowmere::app {
namespace {

// A keyring that answers at once is not mentioned: the window shows only after this long.
constexpr int keyringPatienceMs = 3000;

// Fresh identifiers kept by this process only, as reading them gives when the keyring cannot be
// read: for a run that goes on without the keyring.
Identifiers identifiersForThisRunOnly() {
  return Identifiers{.userID = base::UUID::random(),
                     .installID = base::UUID::random(),
                     .deviceID = base::UUID::random(),
                     .userIDWasCreated = true,
                     .installIDWasCreated = true,
                     .werePersisted = false};
}

}  // namespace

Application::Application(int& argc, char** argv)
    : argc_(argc), argv_(argv), application_(std::make_unique<QApplication>(argc, argv)) {
  QApplication::setApplicationName("Tallowmere");
  // The desktop adds this name to every window's title: a second instance's windows say which they are.
  const auto instance = platform::DebugInstance::name();
  QApplication::setApplicationDisplayName(instance
                                              ? QStringLiteral("Tallowmere (%1)").arg(QString::fromStdString(*instance))
                                              : QStringLiteral("Tallowmere"));
  QApplication::setOrganizationDomain("tallowmere.app");
  QApplication::setDesktopFileName("app.tallowmere.Tallowmere");
  // A tray application keeps running with no window open.
  QApplication::setQuitOnLastWindowClosed(false);
  mainQueue_ = std::make_unique<platform::QtMainQueue>();
}

Application::~Application() {
  shell_.reset();
  endWaiting();
  instance_.reset();
  mainQueue_.reset();
}

int Application::run() {
  std::vector<std::string_view> arguments(argv_, argv_ + argc_);
  options_.launchKind = launchKindOf(arguments);
  options_.executable = QCoreApplication::applicationFilePath().toStdString();

  // The desktop starts the program with a share page's link as its one argument; a later copy
  // hands it to the running one.
  std::optional<std::string> link;
  for (const auto argument : std::span(arguments).subspan(1))
    if (argument.starts_with(ShareLink::programScheme) && argument.size() <= platform::SingleInstance::longestLink)
      link = std::string(argument);
  instance_ = platform::SingleInstance::claim(
      [this] {
        if (shell_)
          shell_->reopen();
        else
          showKeyringWait();
      },
      [this](const std::string& handed) { openLink(handed); }, link);
  if (instance_->outcome() != platform::SingleInstance::Claim::first) return 0;
  if (link) pendingLink_ = link;

  waitForKeyring();
  return QApplication::exec();
}

// The identifiers are read on their own thread; until they arrive only a termination signal, a
// second launch and the wait window's buttons can happen, and none of them waits on the read.
void Application::waitForKeyring() {
  options_.secrets = platform::LiveEnvironment::secretStore();
  waitingSignals_ = std::make_unique<platform::TerminationSignals>([](int) { QCoreApplication::quit(); });
  loader_ = std::make_unique<IdentifiersLoader>(options_.secrets, *mainQueue_,
                                                [this](const Identifiers& identifiers) { startShell(identifiers); });
  QTimer::singleShot(keyringPatienceMs, application_.get(), [this] {
    if (loader_) showKeyringWait();
  });
}

void Application::showKeyringWait() {
  if (!loader_) return;
  if (!keyringWait_) {
    if (!strings_)
      strings_ = L10n::Strings::load(platform::resourceFolder(options_.executable) / L10n::Strings::folderName,
                                     L10n::uiLanguagesOfProcess());
    keyringWait_ = std::make_unique<KeyringWaitWindow>(
        [this](std::string_view key) { return strings_->words(key); },
        KeyringWaitWindow::Hooks{.quit = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); }); },
                                 // The read goes on and its answer is let go; this run keeps identifiers of its own.
                                 .continueWithout =
                                     [this] {
                                       QTimer::singleShot(0, qApp, [this] {
                                         if (loader_) startShell(identifiersForThisRunOnly());
                                       });
                                     }});
  }
  keyringWait_->present();
}

void Application::endWaiting() {
  if (loader_) loader_->abandon();
  loader_.reset();
  if (keyringWait_) keyringWait_->hide();
  keyringWait_.reset();
  // The shell watches the termination signals from here on.
  waitingSignals_.reset();
}

void Application::startShell(const Identifiers& identifiers) {
  endWaiting();
  options_.identifiers = identifiers;
  shell_ = Shell::start(options_, *mainQueue_);
  if (!shell_) {
    std::fputs("tallowmere: no folder for the program's data (set HOME or XDG_DATA_HOME)\n", stderr);
    QCoreApplication::exit(1);
    return;
  }
  if (pendingLink_) shell_->openLink(*std::exchange(pendingLink_, std::nullopt));
  if (quitOnceStarted_)
    QTimer::singleShot(0, application_.get(), [this] { shell_->quit(QuitCoordinator::Origin::system); });
}

void Application::quitOnceStarted() { quitOnceStarted_ = true; }

void Application::openLink(const std::string& link) {
  if (shell_) {
    shell_->openLink(link);
    return;
  }
  pendingLink_ = link;
  showKeyringWait();
}

}  // namespace tallowmere::app
