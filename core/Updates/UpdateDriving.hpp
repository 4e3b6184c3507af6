#pragma once

namespace tallowmere {

// How the updates model commands the updater's driver. Main thread only; the driver answers
// through the model's reports.
class UpdateDriving {
 public:
  virtual ~UpdateDriving() = default;
  // The person's choice to keep updates on changed (already stored): the updater checks and
  // downloads by itself exactly when `on`.
  virtual void setAutomatic(bool on) = 0;
  // The channel changed (already stored): look for updates on it again.
  virtual void channelChanged() = 0;
  // Install the downloaded update, or check and install what is found, or wait for the
  // updater's session to end.
  virtual void installNow() = 0;
  // A check by hand.
  virtual void checkNow() = 0;
};

}  // namespace tallowmere
