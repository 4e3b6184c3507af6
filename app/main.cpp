#include <cstring>

#include "app/Shell/Application.hpp"
#include "platform/App/TerminationSignals.hpp"

int main(int argc, char** argv) {
  // Before any thread exists, so that every thread leaves these signals to the shell.
  tallowmere::platform::TerminationSignals::blockInThisProcess();
  tallowmere::app::Application application(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--quit-after-launch") == 0) application.quitOnceStarted();
  return application.run();
}
