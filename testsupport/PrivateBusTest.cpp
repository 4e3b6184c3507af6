/*
 * Wraps a started bus daemon for tests and pumps Qt events while they wait.
 */
#include "testsupport/PrivateBusTest.hpp"

#include <QElapsedTimer>

namespace testsupport {

std::unique_ptr<PrivateSessionBus> PrivateSessionBus::start() {
  auto daemon = tallowmere::testsupport::PrivateBusDaemon::start();
  if (!daemon) return nullptr;
  return std::unique_ptr<PrivateSessionBus>(new PrivateSessionBus(std::move(daemon)));
}

bool runEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked afresh, since the last events handled may have fulfilled it as time ran out.
  return done();
}

}  // namespace testsupport
