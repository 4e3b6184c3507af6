#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/Shell/Shell.hpp"

class QApplication;

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {
class IdentifiersLoader;
namespace L10n {
class Strings;
}  // namespace L10n
}  // namespace tallowmere

namespace tallowmere::platform {
class SingleInstance;
class TerminationSignals;
}  // namespace tallowmere::platform

namespace tallowmere::app {

class KeyringWaitWindow;

// The process: the Qt application object, the single-instance claim, the main queue and the
// shell. main blocks the termination signals before making it (see TerminationSignals).
//
// The start never waits on the keyring: after the single-instance claim the identifiers are read
// on a thread of their own while the event loop runs, so a second launch is answered and a
// termination signal ends the program however long the keyring takes. Should it take long (a
// locked keyring, a prompt), a window says so; the shell is built once the identifiers arrive.
class Application {
 public:
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Claims the single instance, builds the shell and runs the event loop until the program quits;
  // answers the process exit code. A second copy hands over to the first and answers 0 at once.
  int run();
  // Ends the event loop as soon as it has started, for smoke tests.
  void quitOnceStarted();

 private:
  void waitForKeyring();
  void showKeyringWait();
  void startShell(const Identifiers& identifiers);
  void endWaiting();
  // A share page's link handed to this copy: opened by the shell, or kept until the shell is built.
  void openLink(const std::string& link);

  int argc_;
  char** argv_;
  bool quitOnceStarted_ = false;
  Shell::Options options_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<base::MainQueue> mainQueue_;
  std::unique_ptr<platform::SingleInstance> instance_;
  std::unique_ptr<L10n::Strings> strings_;
  std::unique_ptr<IdentifiersLoader> loader_;
  std::unique_ptr<platform::TerminationSignals> waitingSignals_;
  std::unique_ptr<KeyringWaitWindow> keyringWait_;
  std::unique_ptr<Shell> shell_;
  std::optional<std::string> pendingLink_;
};

}  // namespace tallowmere::app
