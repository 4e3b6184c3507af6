#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Shell/Application.hpp"
#include "app/Shell/GraphicalSession.hpp"
#include "platform/App/HeapArenas.hpp"
#include "platform/App/TerminationSignals.hpp"
#include "platform/Crash/NoCoreDumps.hpp"
#include "platform/Updates/Relaunch.hpp"

int main(int argc, char** argv) {
  // Before the account key or any transcript is read: no core file ever holds them.
  tallowmere::platform::NoCoreDumps::apply();
  // Before any thread allocates (see HeapArenas).
  tallowmere::platform::HeapArenas::apply();
  if (!tallowmere::app::GraphicalSession::isPresent([](const char* name) { return std::getenv(name); })) {
    std::fputs(tallowmere::app::GraphicalSession::missingMessage.data(), stderr);
    return 2;
  }
  // Before any thread exists, so that every thread leaves these signals to the shell.
  tallowmere::platform::TerminationSignals::blockInThisProcess();
  // Started by an update: the version that started it ends first, so the two never run together.
  if (const auto earlier = tallowmere::platform::Relaunch::earlierProcess(argc, argv))
    tallowmere::platform::Relaunch::waitForEnd(*earlier);
  tallowmere::app::Application application(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--quit-after-launch") == 0) application.quitOnceStarted();
  return application.run();
}
