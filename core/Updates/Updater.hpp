#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "core/Updates/UpdateFeed.hpp"

namespace tallowmere {

// An error of the updater: its number (see `UpdateFailure`) and the errors beneath it.
struct UpdaterError {
  int code = 0;
  std::vector<UpdaterError> underlying;
  bool operator==(const UpdaterError&) const = default;
};

// What the updater tells its driver, and the questions it asks of it. Every call comes on the main
// thread; every reply may be given later, on the main thread.
class UpdaterDelegate {
 public:
  enum class Choice { install, dismiss };
  virtual ~UpdaterDelegate() = default;

  // The channels besides release whose items may be offered.
  virtual std::set<std::string> allowedChannels() = 0;
  virtual void feedLoaded(const UpdateFeed& feed) = 0;
  // A check is about to run.
  virtual void mayPerformCheck() = 0;
  virtual void foundValidUpdate(const UpdateFeed::Item& item) = 0;
  virtual void didNotFindUpdate() = 0;
  // Downloaded and staged in the background: installed when the program quits, or at once by
  // running `immediateInstall`. Answers true when the program takes charge of that.
  virtual bool willInstallOnQuit(const UpdateFeed::Item& item, std::function<void()> immediateInstall) = 0;
  // About to relaunch into the new version: true to wait; then `resume` relaunches later.
  virtual bool shouldPostponeRelaunch(const UpdateFeed::Item& item, std::function<void()> resume) = 0;
  virtual void failedToDownload(const UpdateFeed::Item& item, const UpdaterError& error) = 0;
  virtual void aborted(const UpdaterError& error) = 0;
  virtual void cycleFinished() = 0;

  // The person's side of a check by hand (or of a background check that does not download).
  virtual void showUpdateFound(const UpdateFeed::Item& item, std::function<void(Choice)> reply) = 0;
  virtual void showNoUpdateFound(const UpdaterError& error, std::function<void()> acknowledge) = 0;
  virtual void showUpdaterError(const UpdaterError& error, std::function<void()> acknowledge) = 0;
  virtual void showReadyToInstall(std::function<void(Choice)> reply) = 0;
  virtual void dismissInstallation() = 0;
};

// The program's own updater: it reads the signed feed, downloads and checks an archive, stages it
// and switches the installed version. One update session at a time. Main thread only.
class Updater {
 public:
  using Moment = std::chrono::system_clock::time_point;
  virtual ~Updater() = default;

  virtual std::expected<void, UpdaterError> start() = 0;
  virtual void setAutomaticallyChecks(bool on) = 0;
  virtual void setAutomaticallyDownloads(bool on) = 0;
  virtual std::optional<Moment> lastCheckDate() const = 0;
  virtual bool sessionInProgress() const = 0;
  // Told on the main thread whenever the session flag may have changed.
  [[nodiscard]] virtual base::Observation observeSession(std::function<void()> changed) = 0;
  // Nothing while a session runs.
  virtual void checkForUpdates() = 0;
  virtual void checkForUpdatesInBackground() = 0;
  // False for a copy that must not replace its own files (built from source, installed by the
  // package manager): it checks and offers, and the person installs by hand.
  virtual bool canInstall() const = 0;
};

}  // namespace tallowmere
