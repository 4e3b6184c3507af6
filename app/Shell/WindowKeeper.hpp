#pragma once

#include <QObject>
#include <functional>

namespace tallowmere::app {

// Without a tray the program is reached only through its windows: whenever a window of it goes
// (closed, hidden by its model, a question answered) and none is left on the screen, the library
// window comes back. A window minimized to the task bar still counts as one left. The check runs
// on the next turn of the event loop, once the window that went has gone and whatever its going
// started (a quit, a question) is under way.
class WindowKeeper final : public QObject {
 public:
  struct Hooks {
    // Whether a window may be brought back now: not once the program is ending.
    std::function<bool()> mayBringBack;
    std::function<void()> bringBack;
  };

  explicit WindowKeeper(Hooks hooks);
  ~WindowKeeper() override;

  // Whether the program shows a window now (pop-ups and tool tips do not count).
  static bool anyWindowShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void check();

  Hooks hooks_;
  bool checking_ = false;
};

}  // namespace tallowmere::app
