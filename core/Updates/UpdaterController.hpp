#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "core/Updates/PendingChecks.hpp"
#include "core/Updates/UpdateDriving.hpp"
#include "core/Updates/UpdateTimers.hpp"
#include "core/Updates/Updater.hpp"

namespace tallowmere {

class UpdatesModel;

// The only code that talks to the updater. It decides which checks are owed and when they are
// asked for, that an update installs only while the program is idle, and how long it waits for
// the updater (120 s) before it gives up; it reports everything back to the updates model in that
// model's terms. The updater never shows anything itself. Main thread only.
class UpdaterController final : public UpdateDriving,
                                public UpdaterDelegate,
                                public std::enable_shared_from_this<UpdaterController> {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  struct Hooks {
    std::function<bool()> isIdleForUpdate;
    std::function<void()> noteRequiredUpdate;
    Clock now;
  };
  using ShowUpdateWindow =
      std::function<void(const UpdateAvailable&, std::function<void()> install, std::function<void()> later)>;

  static constexpr double deadlineSeconds = 120;

  static std::shared_ptr<UpdaterController> make(UpdatesModel& model, Hooks hooks,
                                                 std::shared_ptr<UpdateTimers> timers);

  // Set by the shell before `start`.
  ShowUpdateWindow showUpdateWindow;

  // Without an updater (none configured) nothing starts and every command does nothing. A second
  // call does nothing.
  void start(std::unique_ptr<Updater> updater);
  bool started() const { return updater_ != nullptr; }

  // The codes of an error and those beneath it, breadth first, at most 8.
  static std::vector<int> chain(const UpdaterError& error);

  // UpdateDriving
  void setAutomatic(bool on) override;
  void channelChanged() override;
  void installNow() override;
  void checkNow() override;

  // UpdaterDelegate
  std::set<std::string> allowedChannels() override;
  void feedLoaded(const UpdateFeed& feed) override;
  void mayPerformCheck() override;
  void foundValidUpdate(const UpdateFeed::Item& item) override;
  void didNotFindUpdate() override;
  bool willInstallOnQuit(const UpdateFeed::Item& item, std::function<void()> immediateInstall) override;
  bool shouldPostponeRelaunch(const UpdateFeed::Item& item, std::function<void()> resume) override;
  void failedToDownload(const UpdateFeed::Item& item, const UpdaterError& error) override;
  void aborted(const UpdaterError& error) override;
  void cycleFinished() override;
  void showUpdateFound(const UpdateFeed::Item& item, std::function<void(Choice)> reply) override;
  void showNoUpdateFound(const UpdaterError& error, std::function<void()> acknowledge) override;
  void showUpdaterError(const UpdaterError& error, std::function<void()> acknowledge) override;
  void showReadyToInstall(std::function<void(Choice)> reply) override;
  void dismissInstallation() override;

 private:
  UpdaterController(UpdatesModel& model, Hooks hooks, std::shared_ptr<UpdateTimers> timers);
  bool idle() const { return hooks_.isIdleForUpdate(); }
  bool session() const { return updater_ && updater_->sessionInProgress(); }
  void request(PendingChecks::Owed kind);
  void startDeadline(PendingChecks::Owed kind);
  void deadlinePassed(PendingChecks::Owed kind);
  void checkBegan();
  void sessionChanged();
  void act(UpdateNowRequest::Action action);
  void watchForSessionEnd();
  void gaveUp();
  void dropGiveUpTimer();
  void installImmediately();
  void endedWith(const UpdaterError& error);
  template <typename F>
  std::function<void()> weakly(F f);

  UpdatesModel& model_;
  Hooks hooks_;
  std::shared_ptr<UpdateTimers> timers_;
  std::unique_ptr<Updater> updater_;
  std::function<void()> immediateInstall_;
  bool installWhenFound_ = false;
  UpdateNowRequest updateNow_;
  PendingChecks pending_;
  base::Observation sessionWatch_;
  std::shared_ptr<UpdateTimers::Timer> giveUpTimer_;
  std::map<PendingChecks::Owed, std::shared_ptr<UpdateTimers::Timer>> deadlines_;
};

}  // namespace tallowmere
