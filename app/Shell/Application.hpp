#pragma once

#include <memory>

class QApplication;

namespace tallowmere::app {

// The process-wide application object and its first window. Later the shell builds the
// environment, the models and the tray icon here.
class Application {
 public:
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until the person quits; answers the process exit code.
  int run();
  // Ends the event loop as soon as it has started, for smoke tests.
  void quitOnceStarted();

 private:
  std::unique_ptr<QApplication> application_;
};

}  // namespace tallowmere::app
