/*
 * Passes the system's notices on: three sources of a quit share systemQuit_, and the other events
 * go to the model's lifecycle and recording parts. The quit sources are set up in the constructor,
 * the rest only by watchSystemEvents. Nothing here merges the quits, so systemQuit_ may run more
 * than once when two sources report the same ending.
 */
#include "app/Shell/SystemWatchers.hpp"

#include <QGuiApplication>

#include "app/Shell/ApprovalWindows.hpp"
#include "core/App/AppLifecycle.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "platform/App/ShutdownWatch.hpp"
#include "platform/App/TerminationSignals.hpp"
#include "platform/Capture/SystemEvents.hpp"

namespace tallowmere::app {

SystemWatchers::SystemWatchers(base::MainQueue& mainQueue, std::function<void()> systemQuit)
    : mainQueue_(mainQueue), systemQuit_(std::move(systemQuit)) {
  // The signal's number is dropped; whichever one arrives leads to the same quit.
  signals_ = std::make_unique<platform::TerminationSignals>([this](int) { systemQuit_(); });
  shutdown_ = std::make_unique<platform::ShutdownWatch>([this] { systemQuit_(); }, mainQueue_);
  // The session ending (the session manager's last word before it logs out) is the system's quit.
  sessionEnd_ = QObject::connect(qApp, &QGuiApplication::commitDataRequest, [this] { systemQuit_(); });
}

SystemWatchers::~SystemWatchers() {
  events_.reset();
  // This connection has no receiver object to end it, so it is cut by hand; otherwise the
  // application would go on calling a lambda that holds a destroyed this.
  QObject::disconnect(sessionEnd_);
  shutdown_.reset();
  signals_.reset();
}

// The callbacks share ownership of the model but hold the approval windows by reference, so those
// windows must outlive events_. On sleep and on wake the model is told first, then the windows.
void SystemWatchers::watchSystemEvents(std::shared_ptr<AppModel> model, ApprovalWindows& approvals) {
  events_ =
      std::make_unique<platform::SystemEvents>(platform::SystemEvents::Callbacks{
                                                   .willSleep =
                                                       [&approvals, model] {
                                                         model->lifecycle().systemWillSleep();
                                                         approvals.systemWillSleep();
                                                       },
                                                   .didWake =
                                                       [&approvals, model] {
                                                         model->lifecycle().systemDidWake();
                                                         approvals.systemDidWake();
                                                       },
                                                   .screenLocked = [model] { model->recording().screenLocked(); },
                                                   .screenUnlocked = [model] { model->recording().screenUnlocked(); },
                                                   .volumeMounted = [model] { model->lifecycle().volumesChanged(); },
                                                   .volumeUnmounted = [model] { model->lifecycle().volumesChanged(); },
                                                   .displaySlept = [model] { model->recording().displayDidSleep(); },
                                                   .displayWoke = [model] { model->recording().displayDidWake(); },
                                               },
                                               mainQueue_);
}

}  // namespace tallowmere::app
