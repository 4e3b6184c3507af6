#pragma once

#include <memory>
#include <optional>

#include "core/App/AppModelState.hpp"
#include "core/Environment/AppInfo.hpp"
#include "core/Environment/UpdatesLink.hpp"

namespace base {
class ChangeNotifier;
}  // namespace base

namespace tallowmere {

class AppModel;
class AppPartHost;
class ConfigurationModel;
struct RemoteConfig;
class UpdatesModel;

// The live configuration and the software updates: the remote configuration kept current from
// launch on (a newer one goes into force while nothing records or transcribes, else when the
// program next becomes idle), the updates that an install waiting for idleness runs through, and
// the update that the configuration's minimum build may require. One part of the application
// model (`AppModel::updates`), made with it and living as long; main thread only. Its state (the
// minimum build in force) is the model's and is announced through the model's notifier.
class AppUpdates {
 public:
  // `given`: the owner's updates; none, and the part makes its own `UpdatesModel`.
  AppUpdates(AppModel& model, AppPartHost& host, std::shared_ptr<UpdatesLink> given);
  ~AppUpdates();
  AppUpdates(const AppUpdates&) = delete;
  AppUpdates& operator=(const AppUpdates&) = delete;

  // ---- the model's own steps
  // Makes the configuration model (over the environment's holder, when there is one) and puts
  // the configuration in force when the model is made: the setup's and the minimum build.
  void make();
  // At launch: the configuration's fetching starts, the updates note the running build, and a
  // required update is reported.
  void launched();
  // After a wake: the configuration is fetched again.
  void woke();
  // At quit: the configuration's fetching ends.
  void stop();
  // Nothing records or is transcribed now: a configuration that waited goes into force, an
  // update install that waited runs.
  void becameIdle();

  // ---- what the windows read
  // Keeps the remote configuration current from launch on; none only in an environment without
  // a configuration holder.
  ConfigurationModel* configuration() const { return configuration_.get(); }
  // The part's own updates model; none when the owner gave the updates.
  const std::shared_ptr<UpdatesModel>& updatesModel() const { return updatesModel_; }
  // The model's notifier, which tells of every change of the required update, and what the
  // update windows show beside it.
  base::ChangeNotifier& changeNotifier();
  bool isRecordingOrPaused() const;
  const AppInfo& appInfo() const;

  // ---- required update
  // What the remote configuration asks of the running build; (0, "") requires nothing.
  void setMinimumBuild(AppModelState::MinimumBuild minimum);
  // Worked out afresh on every read; an available one blocks new recordings.
  std::optional<RequiredUpdate> requiredUpdate() const;
  // A required update that can be installed: no recording starts until it is.
  bool requiredUpdateBlocks() const;
  // Reports the required update: an available one once a run, one that no offered update reaches
  // (logged as an error) on every call. At launch and after every read of the update feed.
  void noteRequiredUpdate();
  // Nothing records, starts or is transcribed: an update may be installed now.
  bool isIdleForUpdate() const;

 private:
  void makeConfiguration();
  void configurationApplied(const RemoteConfig& config);
  // The remote configuration in force when the model is made: the setup's and the minimum build.
  void takeConfigurationInForce();

  AppModel& model_;
  AppPartHost& host_;
  std::shared_ptr<UpdatesLink> link_;
  std::shared_ptr<UpdatesModel> updatesModel_;
  std::unique_ptr<ConfigurationModel> configuration_;
};

}  // namespace tallowmere
