#include "app/Shell/Application.hpp"

#include <QApplication>
#include <QTimer>

namespace tallowmere::app {

Application::Application(int& argc, char** argv) : application_(std::make_unique<QApplication>(argc, argv)) {
  QApplication::setApplicationName("Tallowmere");
  QApplication::setOrganizationDomain("tallowmere.app");
  QApplication::setDesktopFileName("app.tallowmere.Tallowmere");
  // A tray application keeps running with no window open.
  QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() = default;

int Application::run() { return QApplication::exec(); }

void Application::quitOnceStarted() { QTimer::singleShot(0, application_.get(), &QApplication::quit); }

}  // namespace tallowmere::app
