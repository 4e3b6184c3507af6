#pragma once

#include <memory>

class QApplication;

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere::platform {
class SingleInstance;
}  // namespace tallowmere::platform

namespace tallowmere::app {

class Shell;

// The process: the Qt application object, the single-instance claim, the main queue and the
// shell. main blocks the termination signals before making it (see TerminationSignals).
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
  int argc_;
  char** argv_;
  bool quitOnceStarted_ = false;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<base::MainQueue> mainQueue_;
  std::unique_ptr<platform::SingleInstance> instance_;
  std::unique_ptr<Shell> shell_;
};

}  // namespace tallowmere::app
