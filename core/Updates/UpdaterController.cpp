/*
 * Passes the updates model's commands on to the updater and turns the updater's callbacks into
 * reports on the model. `request` sends a check out and arms a deadline when no session results;
 * `checkBegan` clears the deadlines, and `sessionChanged` asks again for what is still owed once a
 * session is over. The person's wish to install travels in `installWhenFound_` through the found
 * and ready callbacks, or in `updateNow_.waitingForSession` while another session is in the way.
 * Idleness is asked again at each of these stages, because the program can become busy in between.
 */
#include "core/Updates/UpdaterController.hpp"

#include <deque>

#include "core/Updates/UpdatesModel.hpp"
#include "core/Updates/UpdatesNotes.hpp"

namespace tallowmere {
namespace {

using Owed = PendingChecks::Owed;
using Phase = UpdateCheckPhase::Kind;

}  // namespace

std::shared_ptr<UpdaterController> UpdaterController::make(UpdatesModel& model, Hooks hooks,
                                                           std::shared_ptr<UpdateTimers> timers) {
  // The constructor is private, so `std::make_shared` cannot reach it. The object must be owned by
  // a shared pointer all the same, because `weakly` and `start` use `weak_from_this`.
  return std::shared_ptr<UpdaterController>(new UpdaterController(model, std::move(hooks), std::move(timers)));
}

UpdaterController::UpdaterController(UpdatesModel& model, Hooks hooks, std::shared_ptr<UpdateTimers> timers)
    : model_(model), hooks_(std::move(hooks)), timers_(std::move(timers)) {}

// Timers and the session watch hold the controller weakly: one that fires after it went does nothing.
template <typename F>
std::function<void()> UpdaterController::weakly(F f) {
  // The weak pointer is taken when the callback is built. Inside the constructor it would still be
  // empty and the callback would never run `f`.
  return [weak = weak_from_this(), f = std::move(f)] {
    if (auto self = weak.lock()) f(*self);
  };
}

void UpdaterController::start(std::unique_ptr<Updater> updater) {
  if (!updater || updater_) return;
  updater->setAutomaticallyChecks(model_.on());
  updater->setAutomaticallyDownloads(model_.on());
  // An updater that fails to start is dropped here, so `started()` stays false and a later call
  // may bring another.
  if (!updater->start()) return model_.driverReports().failed({UpdateFailureCode::feedUnreadable, std::nullopt});
  updater_ = std::move(updater);
  model_.driverReports().setDriver(weak_from_this());
  model_.driverReports().setStarted(true);
  // A check time the settings kept wins over the updater's own.
  if (!model_.lastCheck()) model_.driverReports().setLastCheck(updater_->lastCheckDate());
  pending_.launch(model_.on());
  // Only the deadline starts here. A check that begins by itself cancels it through `checkBegan`.
  if (pending_.isOwed(Owed::launch)) startDeadline(Owed::launch);
  sessionWatch_ = updater_->observeSession(weakly([](UpdaterController& self) { self.sessionChanged(); }));
  // The watch tells of changes only, so with no session running the first look at the owed checks
  // has to be made by hand.
  if (!updater_->sessionInProgress()) sessionChanged();
}

std::vector<int> UpdaterController::chain(const UpdaterError& error) {
  std::vector<int> codes;
  std::deque<const UpdaterError*> queue{&error};
  // The queue holds pointers into `error`, which outlives the call. An error 10 over 20 and 30,
  // with 40 beneath 20, gives 10, 20, 30, 40.
  while (!queue.empty() && codes.size() < 8) {
    const auto* each = queue.front();
    queue.pop_front();
    codes.push_back(each->code);
    for (const auto& below : each->underlying) queue.push_back(&below);
  }
  return codes;
}

// ---- asking for checks

void UpdaterController::request(Owed kind) {
  if (!updater_) return;
  // Reported before the updater is asked, since the updater may call back during the request.
  model_.driverReports().checkRequested(kind);
  if (kind == Owed::press)
    updater_->checkForUpdates();
  else
    updater_->checkForUpdatesInBackground();
  // The session flag right after the call tells whether the updater took the request. If not, the
  // check goes back to the pending ones and gets a deadline.
  if (updater_->sessionInProgress()) return;
  model_.driverReports().checkNotStarted(kind);
  pending_.notTaken(kind);
  startDeadline(kind);
}

void UpdaterController::startDeadline(Owed kind) {
  // A running deadline is kept, so repeated requests do not prolong the wait: refused at 0 s and
  // again at 100 s, a check is still given up at 120 s.
  if (deadlines_.contains(kind)) return;
  deadlines_[kind] =
      timers_->after(deadlineSeconds, weakly([kind](UpdaterController& self) { self.deadlinePassed(kind); }));
}

void UpdaterController::deadlinePassed(Owed kind) {
  // Erased first, so that a later request of this kind can arm a new deadline.
  deadlines_.erase(kind);
  if (!pending_.gaveUp(kind)) return;
  if (kind == Owed::press)
    model_.driverReports().pressNotStarted();
  else
    model_.driverReports().checkNotStarted(kind);
}

void UpdaterController::checkBegan() {
  pending_.checkBegan();
  // Whichever check began, the deadlines of all kinds end. They are cancelled explicitly because
  // letting go of the pointer need not stop a timer that is also held elsewhere.
  for (auto& [kind, timer] : deadlines_) timer->cancel();
  deadlines_.clear();
  model_.driverReports().checkBegan();
}

void UpdaterController::sessionChanged() {
  if (!updater_ || updater_->sessionInProgress()) return;
  if (updateNow_.waitingForSession) {
    dropGiveUpTimer();
    // A waiting install goes before the owed checks. If it opens a session of its own, those
    // checks stay pending until that one ends.
    act(updateNow_.cycleEnded(immediateInstall_ != nullptr));
    if (updater_->sessionInProgress()) return;
  }
  const auto action = pending_.sessionEnded(updateNow_.waitingForSession);
  if (action == PendingChecks::Action::checkByHand) return request(Owed::press);
  // The action does not name the kind, so it is looked up: with both a channel and a launch check
  // owed, one request goes out, as the channel's.
  if (action == PendingChecks::Action::checkInBackground)
    request(pending_.isOwed(Owed::channel) ? Owed::channel : Owed::launch);
}

// ---- commands of the updates model

void UpdaterController::setAutomatic(bool on) {
  if (!updater_) return;
  updater_->setAutomaticallyChecks(on);
  updater_->setAutomaticallyDownloads(on);
}

void UpdaterController::channelChanged() {
  if (!updater_) return;
  const auto action = pending_.channelChanged(updater_->sessionInProgress());
  if (action == PendingChecks::Action::wait) return startDeadline(Owed::channel);
  if (action == PendingChecks::Action::checkInBackground) request(Owed::channel);
}

void UpdaterController::checkNow() {
  if (!updater_) return;
  const auto action = pending_.pressed(updater_->sessionInProgress(), model_.checkPhase().kind == Phase::begun);
  if (action == PendingChecks::Action::wait) return startDeadline(Owed::press);
  if (action == PendingChecks::Action::checkByHand) request(Owed::press);
}

// The model has already shown "downloading": every way out of here that does nothing lets it go,
// so the panel never says so for ever.
void UpdaterController::installNow() {
  // The model is let go with false when the program is merely busy, and with true when the updater
  // cannot serve the request.
  if (!idle()) return model_.driverReports().updateNowLetGo(false);
  if (!updater_ || !updater_->canInstall()) return model_.driverReports().updateNowLetGo(true);
  act(updateNow_.pressed(immediateInstall_ != nullptr, updater_->sessionInProgress()));
}

void UpdaterController::act(UpdateNowRequest::Action action) {
  using A = UpdateNowRequest::Action;
  // Idleness is tested again because `sessionChanged` also comes here after a wait, during which
  // the program may have become busy.
  if ((action == A::installDownloaded || action == A::checkAndInstall) && !idle()) {
    installWhenFound_ = false;
    return model_.driverReports().updateNowLetGo(false);
  }
  switch (action) {
    case A::checkAndInstall:
      // Set before the check starts, because `showUpdateFound` reads it and may be called from
      // within `checkForUpdates`.
      installWhenFound_ = true;
      updater_->checkForUpdates();
      return;
    case A::waitForSession:
      return watchForSessionEnd();
    case A::installDownloaded:
      return installImmediately();
    case A::nothing:
      return;
  }
}

void UpdaterController::watchForSessionEnd() {
  if (giveUpTimer_) giveUpTimer_->cancel();
  giveUpTimer_ =
      timers_->after(UpdateNowRequest::longestWaitSeconds, weakly([](UpdaterController& self) { self.gaveUp(); }));
  // The session may already be over, and then no further change would end the wait, so the end is
  // handled now.
  if (updater_ && !updater_->sessionInProgress()) sessionChanged();
}

void UpdaterController::gaveUp() {
  if (!updateNow_.waitingForSession) return;
  dropGiveUpTimer();
  (void)updateNow_.gaveUp();
  model_.driverReports().updateNowLetGo(true);
}

void UpdaterController::dropGiveUpTimer() {
  if (giveUpTimer_) giveUpTimer_->cancel();
  giveUpTimer_.reset();
}

void UpdaterController::installImmediately() {
  // Moved out and cleared before the call, so the install runs at most once even if it leads back
  // here.
  auto install = std::move(immediateInstall_);
  immediateInstall_ = nullptr;
  if (install) install();
}

// ---- what the updater tells

std::set<std::string> UpdaterController::allowedChannels() {
  if (model_.channel() == UpdateChannel::beta) return {"beta"};
  return {};
}

void UpdaterController::feedLoaded(const UpdateFeed& feed) {
  std::vector<ReleaseNotes::Build> builds;
  for (const auto& item : feed.items) builds.push_back(UpdateFeed::notes(item));
  // The notes take the feed before the hook runs, so a hook that asks the model for the required
  // update is answered from this feed.
  model_.releaseNotes().feedLoaded(builds);
  if (hooks_.noteRequiredUpdate) hooks_.noteRequiredUpdate();
}

void UpdaterController::mayPerformCheck() { checkBegan(); }

void UpdaterController::foundValidUpdate(const UpdateFeed::Item& item) {
  model_.driverReports().checked(UpdateFeed::available(item), hooks_.now());
}

void UpdaterController::didNotFindUpdate() {
  // The wish to install ends with the check that found nothing; left set, it would make a later
  // check install unasked.
  installWhenFound_ = false;
  model_.driverReports().checked(std::nullopt, hooks_.now());
}

bool UpdaterController::willInstallOnQuit(const UpdateFeed::Item& item, std::function<void()> immediateInstall) {
  // Kept even when nothing installs below, so that a later `installNow` can run it without another
  // download.
  immediateInstall_ = std::move(immediateInstall);
  model_.driverReports().ready(UpdateFeed::available(item), true);
  model_.driverReports().cycleEnded();
  if (installWhenFound_ && idle()) {
    installWhenFound_ = false;
    installImmediately();
  } else if (updateNow_.waitingForSession) {
    dropGiveUpTimer();
    // The wait ends here even if the program is busy; the staged update then remains for a later
    // press or the quit.
    updateNow_.waitingForSession = false;
    if (idle()) installImmediately();
  }
  return true;
}

bool UpdaterController::shouldPostponeRelaunch(const UpdateFeed::Item&, std::function<void()> resume) {
  if (idle()) return false;
  // The model's `becameIdle` runs this once, when the program is idle again.
  model_.whenIdle = std::move(resume);
  return true;
}

void UpdaterController::failedToDownload(const UpdateFeed::Item& item, const UpdaterError& error) {
  const auto code = UpdateFailure::codeForChain(chain(error));
  if (!code) return;
  model_.driverReports().failed({*code, UpdateFeed::buildNumber(item.build)});
}

void UpdaterController::aborted(const UpdaterError& error) {
  installWhenFound_ = false;
  endedWith(error);
}

void UpdaterController::endedWith(const UpdaterError& error) {
  const auto codes = chain(error);
  const auto& phase = model_.checkPhase();
  // The phase decides what the error means. While a check runs, it ends the check, either as a
  // failure or as nothing found. After an update was found, it ends the download. Otherwise only
  // codes that `afterCycle` accepts are reported, as a failed install.
  if (phase.kind == Phase::begun) {
    const auto end = UpdateFailure::checkEnd(codes);
    if (const auto* failed = std::get_if<UpdateFailure::Failed>(&end))
      return model_.driverReports().checkFailed(failed->code);
    return model_.driverReports().checked(std::nullopt, hooks_.now());
  }
  if (phase.kind == Phase::found) {
    if (const auto code = UpdateFailure::codeForChain(codes)) model_.driverReports().failed({*code, phase.build});
    model_.driverReports().setDownloading(false);
    return model_.driverReports().cycleEnded();
  }
  if (UpdateFailure::afterCycle(codes))
    model_.driverReports().failedAfterCycle(UpdateFailureCode::installFailed,
                                            model_.waiting() ? std::optional(model_.waiting()->build) : std::nullopt);
}

void UpdaterController::cycleFinished() {
  installWhenFound_ = false;
  // The kind is copied, so the report for a begun check cannot make the second test true as well.
  const auto phase = model_.checkPhase().kind;
  // A cycle that ends with the check still begun brought no result, so it is reported as failed
  // and the model does not go on showing a check.
  if (phase == Phase::begun) model_.driverReports().checkFailed(UpdateFailureCode::checkNotStarted);
  if (phase == Phase::found) model_.driverReports().cycleEnded();
  // A request waiting for the session must survive this, since the end of this cycle is what it
  // waits for.
  if (!updateNow_.waitingForSession) model_.driverReports().updateNowLetGo(false);
}

void UpdaterController::showUpdateFound(const UpdateFeed::Item& item, std::function<void(Choice)> reply) {
  const auto update = UpdateFeed::available(item);
  // A copy that cannot replace its own files only tells: the band then offers the download page.
  if (!updater_ || !updater_->canInstall()) {
    model_.driverReports().ready(update, false);
    return reply(Choice::dismiss);
  }
  if (installWhenFound_) return reply(Choice::install);
  if (updateNow_.waitingForSession) {
    dropGiveUpTimer();
    // A waiting install takes over the update this session found. If the program is busy, the
    // update is only reported below.
    installWhenFound_ = updateNow_.honour(idle());
    if (installWhenFound_) return reply(Choice::install);
  }
  if (idle() && showUpdateWindow) {
    // The person chose to install in the window: what is downloaded then installs at once (while
    // idle), not only at the next quit.
    auto shared = std::make_shared<std::function<void(Choice)>>(std::move(reply));
    return showUpdateWindow(update, weakly([shared](UpdaterController& self) {
                              // Set before the reply, which may lead straight to
                              // `showReadyToInstall`, where the flag is read.
                              self.installWhenFound_ = true;
                              (*shared)(Choice::install);
                            }),
                            [shared] { (*shared)(Choice::dismiss); });
  }
  model_.driverReports().ready(update, false);
  reply(Choice::dismiss);
}

void UpdaterController::showNoUpdateFound(const UpdaterError&, std::function<void()> acknowledge) {
  installWhenFound_ = false;
  model_.driverReports().checked(std::nullopt, hooks_.now());
  acknowledge();
}

void UpdaterController::showUpdaterError(const UpdaterError& error, std::function<void()> acknowledge) {
  installWhenFound_ = false;
  endedWith(error);
  acknowledge();
}

void UpdaterController::showReadyToInstall(std::function<void(Choice)> reply) {
  if (updateNow_.waitingForSession) dropGiveUpTimer();
  // The program may have become busy during the download, so an earlier wish counts only if it is
  // idle now. `honour` is asked only when that wish does not settle it.
  bool install = installWhenFound_ && idle();
  if (!install) install = updateNow_.honour(idle());
  // Cleared before the reply, so the wish covers this one update.
  installWhenFound_ = false;
  reply(install ? Choice::install : Choice::dismiss);
}

void UpdaterController::dismissInstallation() {
  installWhenFound_ = false;
  model_.driverReports().setDownloading(false);
}

}  // namespace tallowmere
