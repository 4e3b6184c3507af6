#include "testsupport/PrivateBusTest.hpp"

#include <signal.h>

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

std::unique_ptr<PrivateSessionBus> PrivateSessionBus::start() {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) return nullptr;
  FILE* daemon = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
  if (!daemon) return nullptr;
  char address[512] = {}, pid[64] = {};
  const bool read = std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon);
  ::pclose(daemon);
  if (!read) return nullptr;
  return std::unique_ptr<PrivateSessionBus>(new PrivateSessionBus(QString(address).trimmed(), std::atoi(pid)));
}

PrivateSessionBus::~PrivateSessionBus() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

bool runEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace testsupport
