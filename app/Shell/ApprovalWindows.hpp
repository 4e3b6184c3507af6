#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/Settings/SettingsKit.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"

class QPoint;
class QRect;

namespace tallowmere {
class AppModel;
}

namespace tallowmere::app {

class ApprovalWindow;

// Keeps one approval window per request the application's approval watcher lists: a window opens,
// in the middle of the screen's right half and above other windows, for each new request, and goes when the watcher
// drops it. A request that stays keeps its window, which follows its phase. The watcher stops listening while the
// computer sleeps and starts again when it wakes (the shell passes the system's sleep and wake here); windows of
// requests it still lists stay open. Made once by the shell; main thread only.
class ApprovalWindows {
 public:
  // Where a window is centred: the available area of the screen it opens on.
  using ScreenArea = std::function<QRect()>;

  ApprovalWindows(std::shared_ptr<AppModel> model, settings::Look look, ScreenArea screenArea);
  ~ApprovalWindows();
  ApprovalWindows(const ApprovalWindows&) = delete;
  ApprovalWindows& operator=(const ApprovalWindows&) = delete;

  void systemWillSleep();
  void systemDidWake();

  // The open windows, in the watcher's order.
  std::vector<ApprovalWindow*> windows() const;
  // Where a window's centre goes in the area: the middle of its right half, beside what opens
  // in the very middle.
  static QPoint besideTheMiddle(QRect area);

 private:
  void follow();

  std::shared_ptr<AppModel> model_;
  settings::Look look_;
  ScreenArea screenArea_;
  std::map<base::UUID, std::unique_ptr<ApprovalWindow>> windows_;
  base::Observation watching_;
};

}  // namespace tallowmere::app
