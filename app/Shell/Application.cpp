#include "app/Shell/Application.hpp"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/Shell/Shell.hpp"
#include "platform/App/QtMainQueue.hpp"
#include "platform/App/SingleInstance.hpp"

namespace tallowmere::app {

Application::Application(int& argc, char** argv)
    : argc_(argc), argv_(argv), application_(std::make_unique<QApplication>(argc, argv)) {
  QApplication::setApplicationName("Tallowmere");
  QApplication::setApplicationDisplayName("Tallowmere");
  QApplication::setOrganizationDomain("tallowmere.app");
  QApplication::setDesktopFileName("app.tallowmere.Tallowmere");
  // A tray application keeps running with no window open.
  QApplication::setQuitOnLastWindowClosed(false);
  mainQueue_ = std::make_unique<platform::QtMainQueue>();
}

Application::~Application() {
  shell_.reset();
  instance_.reset();
  mainQueue_.reset();
}

int Application::run() {
  std::vector<std::string_view> arguments(argv_, argv_ + argc_);
  Shell::Options options;
  options.launchKind = launchKindOf(arguments);
  options.executable = QCoreApplication::applicationFilePath().toStdString();

  instance_ = platform::SingleInstance::claim([this] {
    if (shell_) shell_->reopen();
  });
  if (instance_->outcome() != platform::SingleInstance::Claim::first) return 0;

  shell_ = Shell::start(options, *mainQueue_);
  if (!shell_) {
    std::fputs("tallowmere: no folder for the program's data (set HOME or XDG_DATA_HOME)\n", stderr);
    return 1;
  }
  if (quitOnceStarted_) QTimer::singleShot(0, application_.get(), [this] { shell_->quit(QuitCoordinator::Origin::system); });
  return QApplication::exec();
}

void Application::quitOnceStarted() { quitOnceStarted_ = true; }

}  // namespace tallowmere::app
