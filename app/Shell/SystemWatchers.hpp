#pragma once

#include <QMetaObject>
#include <functional>
#include <memory>

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {
class AppModel;
namespace platform {
class ShutdownWatch;
class SystemEvents;
class TerminationSignals;
}  // namespace platform
}  // namespace tallowmere

namespace tallowmere::app {

class ApprovalWindows;

// What the system tells the running program. Its quits (a termination signal, logind's
// PrepareForShutdown, the session manager's end of the session) are heard from the start; sleep
// and wake, the screen's lock, volumes and the display once the program has launched.
class SystemWatchers {
 public:
  SystemWatchers(base::MainQueue& mainQueue, std::function<void()> systemQuit);
  ~SystemWatchers();
  SystemWatchers(const SystemWatchers&) = delete;
  SystemWatchers& operator=(const SystemWatchers&) = delete;

  // The model hears the rest; the approval windows hear sleep and wake too.
  void watchSystemEvents(std::shared_ptr<AppModel> model, ApprovalWindows& approvals);

 private:
  base::MainQueue& mainQueue_;
  std::function<void()> systemQuit_;
  std::unique_ptr<platform::TerminationSignals> signals_;
  std::unique_ptr<platform::ShutdownWatch> shutdown_;
  QMetaObject::Connection sessionEnd_;
  std::unique_ptr<platform::SystemEvents> events_;
};

}  // namespace tallowmere::app
