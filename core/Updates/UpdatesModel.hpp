#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/UpdatesLink.hpp"
#include "core/Settings/UpdateChannel.hpp"
#include "core/Updates/PendingChecks.hpp"
#include "core/Updates/ReleaseNotes.hpp"
#include "core/Updates/UpdateAvailable.hpp"
#include "core/Updates/UpdateDriverReports.hpp"
#include "core/Updates/UpdateDriving.hpp"
#include "core/Updates/UpdateFailure.hpp"
#include "core/Updates/UpdatesLine.hpp"

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {

class UpdatesNotes;

// Where the current check stands.
struct UpdateCheckPhase {
  enum class Kind { none, begun, found, ended };
  Kind kind = Kind::none;
  std::int64_t build = 0;  // of `found`
  bool operator==(const UpdateCheckPhase&) const = default;
};

// The observable state of software updates and the entry of every update command: the person's
// choices (kept in the settings), when updates were last checked, the offered and waiting update,
// what failed, and the release notes. It commands the updater's driver through `UpdateDriving`
// and hears back through the reports below. Main thread only; the application model owns it.
class UpdatesModel final : public UpdatesLink, private UpdateDriverReports {
  // What tests read of it (core/Updates/tests/UpdatesModelProbe.hpp).
  friend class UpdatesModelProbe;

 public:
  using Moment = std::chrono::system_clock::time_point;
  enum class Origin { settings, menu };
  enum class Outcome { noneFound, found, failed };

  UpdatesModel(AppEnvironment environment, base::MainQueue& mainQueue);
  ~UpdatesModel() override;

  base::ChangeNotifier& changeNotifier() { return notifier_; }
  // The release notes and what the last feed offers.
  UpdatesNotes& releaseNotes() { return *notes_; }
  const UpdatesNotes& releaseNotes() const { return *notes_; }

  // ---- UpdatesLink
  void appDidLaunch() override;
  std::int64_t build() const override { return build_; }
  std::optional<RequiredUpdate> required(std::int64_t minimumBuild, const std::string& reason) const override;
  void becameIdle() override;

  // ---- state
  bool on() const { return on_; }
  UpdateChannel channel() const { return channel_; }
  const std::optional<Moment>& channelSince() const { return channelSince_; }
  const std::optional<Moment>& lastCheck() const { return lastCheck_; }
  const std::optional<UpdateAvailable>& waiting() const { return waiting_; }
  const std::optional<UpdateFailure>& failure() const { return failure_; }
  bool downloading() const { return downloading_; }
  bool couldNotStart() const { return couldNotStart_; }
  bool started() const { return started_; }
  // The build names no feed: nothing is ever checked, and the views say so instead of waiting.
  bool withoutFeed() const { return withoutFeed_; }
  const UpdateCheckPhase& checkPhase() const { return checkPhase_; }
  bool checkFailed() const { return checkFailed_; }
  const std::optional<UpdateAvailable>& found() const { return found_; }
  const std::optional<bool>& lastCheckByHand() const { return lastCheckByHand_; }
  const std::optional<Outcome>& lastCheckOutcome() const { return lastCheckOutcome_; }
  bool installAsked() const { return installAsked_; }

  bool checking() const;
  const std::optional<UpdateAvailable>& offered() const { return waiting_ ? waiting_ : found_; }
  bool canCheckNow() const;
  std::optional<UpdateFailure> shownFailure() const;
  bool offNoticeShows() const;

  // ---- commands
  void setOn(bool on);
  void setChannel(UpdateChannel channel, Moment now);
  void checkNow(Origin from, Moment now);
  void installNow();
  void declined(std::int64_t build);
  void offNoticeSeen();

  // ---- queries for the interface; `busy` is "not idle for an update"
  UpdatesLine line(bool busy, Moment now) const;
  std::optional<Moment> nextLineChange(bool busy, Moment now) const;
  bool checkNowAvailable(bool busy, Moment now) const;

  // ---- the driver, and what it reports (UpdateDriverReports)
  UpdateDriverReports& driverReports() { return *this; }
  // Run once when the application next becomes idle (replacing any earlier one).
  std::function<void()> whenIdle;

  // Shows the windows in a chosen state (screenshots and tests); nothing in the running program.
  struct Seed {
    std::optional<UpdateAvailable> waiting;
    std::optional<UpdateFailure> failure;
    std::optional<Moment> lastCheck;
    std::vector<ReleaseNotes::Build> notes;
    bool feedLoaded = false;
    std::optional<UpdateAvailable> found;
    bool checkFailed = false;
  };
  void seed(const Seed& seed);

  static std::string_view toText(Origin origin);
  static std::string_view toText(Outcome outcome);

 private:
  // ---- what the driver reports (UpdateDriverReports)
  void setDriver(std::weak_ptr<UpdateDriving> driver) override { driver_ = std::move(driver); }
  void setStarted(bool started) override;
  void setWithoutFeed() override;
  void setDownloading(bool downloading) override;
  void setLastCheck(std::optional<Moment> at) override;
  void checkRequested(PendingChecks::Owed kind) override;
  void checkNotStarted(PendingChecks::Owed kind) override;
  void pressNotStarted() override;
  void checkBegan() override;
  void checked(const std::optional<UpdateAvailable>& found, Moment at) override;
  void checkFailed(UpdateFailureCode cause) override;
  void failedAfterCycle(UpdateFailureCode code, std::optional<std::int64_t> build) override;
  void cycleEnded() override;
  void ready(const UpdateAvailable& update, bool downloaded) override;
  void failed(const UpdateFailure& failure) override;
  void updateNowLetGo(bool couldNotStart) override;

  template <typename T, typename U>
  void set(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    notifier_.notifyChanged();
  }
  UpdateDriving* driver() const;
  void record(const TallowmereEvent& event) const;
  void recordCheckEnded(Origin from, Outcome outcome, std::optional<std::int64_t> build) const;
  void recordCheckFailedShown() const;
  bool endedByHand() const { return pressOrigin_.has_value() || installAsked_; }

  AppEnvironment environment_;
  base::ChangeNotifier notifier_;
  std::weak_ptr<UpdateDriving> driver_;
  const std::int64_t build_;
  bool on_;
  UpdateChannel channel_;
  std::optional<Moment> channelSince_;
  std::optional<Moment> lastCheck_;
  std::optional<UpdateAvailable> waiting_;
  bool waitingDownloaded_ = false;
  std::optional<UpdateFailure> failure_;
  bool downloading_ = false;
  bool couldNotStart_ = false;
  std::unique_ptr<UpdatesNotes> notes_;
  bool started_ = false;
  bool withoutFeed_ = false;
  UpdateCheckPhase checkPhase_;
  std::optional<Moment> checkingSince_;
  bool checkFailed_ = false;
  std::optional<UpdateAvailable> found_;
  std::optional<bool> lastCheckByHand_;
  std::optional<Outcome> lastCheckOutcome_;
  std::optional<Origin> pressOrigin_;
  bool installAsked_ = false;
};

}  // namespace tallowmere
