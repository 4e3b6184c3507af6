#pragma once

namespace tallowmere {

class AppModel;

// Work of an earlier run that a crash may have left half done in the record folders, finished
// by the launch before its first scan so that the scan takes in finished files. What is finished
// belongs to areas built on top of the application model; the model knows it only through this.
class LaunchRecovery {
 public:
  virtual ~LaunchRecovery() = default;
  // Once, on the main thread, from `AppModel::appDidLaunch`; returns when the work is done.
  virtual void finishBeforeScan(AppModel& app) = 0;
};

}  // namespace tallowmere
