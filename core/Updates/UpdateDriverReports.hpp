#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/Updates/PendingChecks.hpp"
#include "core/Updates/UpdateAvailable.hpp"
#include "core/Updates/UpdateDriving.hpp"
#include "core/Updates/UpdateFailure.hpp"

namespace tallowmere {

// What the updater's driver tells the updates model: that it started (or has no feed), what it
// downloads, when it last checked, and how each check and install went. `UpdatesModel` answers it
// (`UpdatesModel::driverReports`); the driver hears the model's commands through `UpdateDriving`.
// Main thread only.
class UpdateDriverReports {
 public:
  using Moment = std::chrono::system_clock::time_point;

  virtual void setDriver(std::weak_ptr<UpdateDriving> driver) = 0;
  virtual void setStarted(bool started) = 0;
  virtual void setWithoutFeed() = 0;
  virtual void setDownloading(bool downloading) = 0;
  virtual void setLastCheck(std::optional<Moment> at) = 0;

  virtual void checkRequested(PendingChecks::Owed kind) = 0;
  virtual void checkNotStarted(PendingChecks::Owed kind) = 0;
  virtual void pressNotStarted() = 0;
  virtual void checkBegan() = 0;
  virtual void checked(const std::optional<UpdateAvailable>& found, Moment at) = 0;
  virtual void checkFailed(UpdateFailureCode cause) = 0;
  virtual void failedAfterCycle(UpdateFailureCode code, std::optional<std::int64_t> build) = 0;
  virtual void cycleEnded() = 0;
  virtual void ready(const UpdateAvailable& update, bool downloaded) = 0;
  virtual void failed(const UpdateFailure& failure) = 0;
  virtual void updateNowLetGo(bool couldNotStart) = 0;

 protected:
  ~UpdateDriverReports() = default;
};

}  // namespace tallowmere
