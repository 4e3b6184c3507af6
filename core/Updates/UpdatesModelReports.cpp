// What the updater's driver reports, in the updates model's own terms.
#include "core/Events/EventWords.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Settings/UpdateSettings.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using marlowgate::LogValue;
using Phase = UpdateCheckPhase::Kind;

}  // namespace

// Turns the press's origin and the check's outcome into one usage event. The reports below call it
// only where pressOrigin_ was set, so a check without a press sends no such event from them.
void UpdatesModel::recordCheckEnded(Origin from, Outcome outcome, std::optional<std::int64_t> build) const {
  const auto origin = from == Origin::settings ? usage::UpdateCheckOrigin::settings : usage::UpdateCheckOrigin::menu;
  const auto found = outcome == Outcome::found       ? usage::UpdateCheckOutcome::found
                     : outcome == Outcome::noneFound ? usage::UpdateCheckOutcome::noneFound
                                                     : usage::UpdateCheckOutcome::failed;
  record(events::updateChecked(origin, found, build));
}

void UpdatesModel::recordCheckFailedShown() const { record(events::errorShown(ErrorCode::updateCheckFailed)); }

void UpdatesModel::checkRequested(PendingChecks::Owed kind) {
  environment_.log->event(LogCategories::updates, LogEvent::updatesCheckRequested,
                          {{"reason", LogValue::token(PendingChecks::logToken(kind))}});
}

// Only logs. A press that could not start goes through pressNotStarted() instead, which also
// changes the state shown.
void UpdatesModel::checkNotStarted(PendingChecks::Owed kind) {
  environment_.log->error(LogCategories::updates, ErrorCode::updateCheckNotStarted,
                          {{"reason", LogValue::token(PendingChecks::logToken(kind))}});
}

void UpdatesModel::pressNotStarted() {
  // With a check already begun the press stays on record, and checked() or checkFailed() will end
  // it. Without a press there is nothing to end.
  if (!pressOrigin_ || checkPhase_.kind == Phase::begun) return;
  // Copied before the reset below, since the usage event at the end still needs the origin.
  const auto from = *pressOrigin_;
  set(pressOrigin_, std::nullopt);
  set(lastCheckByHand_, std::optional(true));
  set(lastCheckOutcome_, std::optional(Outcome::failed));
  environment_.log->error(LogCategories::updates, ErrorCode::updateCheckNotStarted,
                          {{"reason", LogValue::token(PendingChecks::logToken(PendingChecks::Owed::press))}});
  set(checkFailed_, true);
  recordCheckFailedShown();
  recordCheckEnded(from, Outcome::failed, std::nullopt);
}

// The begun phase is what lets a result in: checked() and checkFailed() return at once in any
// other phase.
void UpdatesModel::checkBegan() { set(checkPhase_, UpdateCheckPhase{Phase::begun, 0}); }

void UpdatesModel::checked(const std::optional<UpdateAvailable>& found, Moment at) {
  // One result per begun check. A second report finds the phase at found or ended and is dropped,
  // so nothing is logged or recorded twice.
  if (checkPhase_.kind != Phase::begun) return;
  set(checkPhase_, found ? UpdateCheckPhase{Phase::found, found->build} : UpdateCheckPhase{Phase::ended, 0});
  set(lastCheck_, std::optional(at));
  auto settings = environment_.settings;
  settings.updates().setLastUpdateCheckAt(marlowgate::Timestamp::inLocalZone(at));
  set(found_, found);
  set(checkFailed_, false);
  // Read before pressOrigin_ and installAsked_ are cleared below; afterwards it would be false
  // even for a check asked for by hand.
  const bool byHand = endedByHand();
  set(lastCheckByHand_, std::optional(byHand));
  set(lastCheckOutcome_, std::optional(found ? Outcome::found : Outcome::noneFound));
  marlowgate::LogValues values{{"found", LogValue::flag(found.has_value())}};
  if (found) values.push_back({"build", LogValue::count(found->build)});
  values.push_back({"byHand", LogValue::flag(byHand)});
  environment_.log->event(LogCategories::updates, LogEvent::updatesChecked, values);
  if (pressOrigin_) {
    const auto from = *pressOrigin_;
    set(pressOrigin_, std::nullopt);
    recordCheckEnded(from, found ? Outcome::found : Outcome::noneFound,
                     found ? std::optional(found->build) : std::nullopt);
  }
  // An asked install ends its wait for the check here. If an update was found, downloading_ stays
  // on until ready(), failed() or updateNowLetGo() clears it; if none was found, no download
  // follows, so it is cleared now.
  if (installAsked_) {
    set(installAsked_, false);
    if (!found) set(downloading_, false);
  }
}

// A failure with neither a press nor an asked install behind it is logged and kept as the last
// outcome, but does not raise checkFailed_.
void UpdatesModel::checkFailed(UpdateFailureCode cause) {
  if (checkPhase_.kind != Phase::begun) return;
  set(checkPhase_, UpdateCheckPhase{Phase::ended, 0});
  const bool byHand = endedByHand();
  set(lastCheckByHand_, std::optional(byHand));
  set(lastCheckOutcome_, std::optional(Outcome::failed));
  environment_.log->error(LogCategories::updates, errorCode(cause), {{"byHand", LogValue::flag(byHand)}});
  if (pressOrigin_) {
    const auto from = *pressOrigin_;
    set(pressOrigin_, std::nullopt);
    set(checkFailed_, true);
    recordCheckFailedShown();
    recordCheckEnded(from, Outcome::failed, std::nullopt);
  }
  if (installAsked_) {
    set(installAsked_, false);
    set(downloading_, false);
    // When a press above has already raised the failure, the shown error is not recorded a second
    // time.
    if (!checkFailed_) {
      set(checkFailed_, true);
      recordCheckFailedShown();
    }
  }
}

// Leaves the state as it is and only logs, with the build when one is given.
void UpdatesModel::failedAfterCycle(UpdateFailureCode code, std::optional<std::int64_t> build) {
  marlowgate::LogValues values;
  if (build) values.push_back({"build", LogValue::count(*build)});
  environment_.log->error(LogCategories::updates, errorCode(code), values);
}

// Only found moves on to ended; a begun check keeps its phase and can still take its result.
// found_ is untouched, so offered() still returns the update.
void UpdatesModel::cycleEnded() {
  if (checkPhase_.kind == Phase::found) set(checkPhase_, UpdateCheckPhase{Phase::ended, 0});
}

void UpdatesModel::ready(const UpdateAvailable& update, bool downloaded) {
  set(downloading_, false);
  set(failure_, std::nullopt);
  set(waitingDownloaded_, downloaded);
  // The same update may be reported again, say first with downloaded false and then true.
  // waitingDownloaded_ follows each report, but the offer is recorded only when the update differs
  // from the waiting one.
  if (waiting_ == update) return;
  set(waiting_, std::optional(update));
  record(events::updateOffered(update.build));
}

// waiting_ is kept, so an update that was already waiting is still offered beside the failure.
void UpdatesModel::failed(const UpdateFailure& failure) {
  set(downloading_, false);
  set(failure_, std::optional(failure));
  marlowgate::LogValues values;
  if (failure.build) values.push_back({"build", LogValue::count(*failure.build)});
  environment_.log->error(LogCategories::updates, errorCode(failure.code), values);
  if (isShown(failure.code)) record(events::errorShown(errorCode(failure.code)));
}

void UpdatesModel::updateNowLetGo(bool couldNotStart) {
  set(downloading_, false);
  set(installAsked_, false);
  // Only ever raised here; a report of false leaves an earlier true in place.
  if (couldNotStart) set(couldNotStart_, true);
}

}  // namespace tallowmere
