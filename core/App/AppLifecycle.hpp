#pragma once

namespace tallowmere {

// The application model's side of the program's life: its launch and its quit, and the system's
// events that reach it through the shell (sleep and wake, volumes, the login item). The shell
// reaches it as `AppModel::lifecycle`. Main thread only.
class AppLifecycle {
 public:
  // Once, after the shell built the model and its windows.
  virtual void appDidLaunch(bool openedAtLogin) = 0;
  // The quit's last work on the model: Markdown copies flushed and the session kept; then the
  // background parts end, each awaited, before anything closes: the usage-event sender, sync, the
  // deliveries of problem reports and the making of diagnostics files. From here on the model's
  // callbacks and hooks start nothing.
  virtual void appWillTerminate() = 0;
  virtual bool isQuitting() const = 0;
  virtual void systemWillSleep() = 0;
  virtual void systemDidWake() = 0;
  virtual void volumesChanged() = 0;
  virtual void readLoginItem() = 0;

 protected:
  ~AppLifecycle() = default;
};

}  // namespace tallowmere
