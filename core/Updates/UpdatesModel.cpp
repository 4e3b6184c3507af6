/*
 * Keeps the state of updates that the interface shows and works out the status line from it. The
 * person's choices are stored in the settings and then passed to the driver, which is held weakly
 * and may be absent. The driver carries the commands out and reports checks, downloads and
 * failures back into the same fields. At launch the stored build number is compared with the
 * running one to notice an installed update.
 */
#include "core/Updates/UpdatesModel.hpp"

#include <charconv>

#include "core/Events/ProgramEvents.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Settings/UpdateSettings.hpp"
#include "core/Updates/UpdatesNotes.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using marlowgate::LogValue;

// An optional sign and digits, nothing else, within range; 0 otherwise.
std::int64_t updatesRunningBuild(const std::string& text) {
  std::int64_t value = 0;
  const char* begin = text.data();
  // `from_chars` accepts a minus sign but no plus, so a plus is stepped over. "+42" gives 42,
  // while "42b" stops before the end and gives 0.
  if (!text.empty() && text.front() == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

// An internet date-time to the second with the local offset: "2026-03-04T10:15:00+01:00".
std::string updatesSecondsText(UpdatesModel::Moment moment) {
  auto text = marlowgate::Timestamp::inLocalZone(moment).text();
  // Removes the point and three digits of milliseconds: "10:15:00.250+01:00" becomes
  // "10:15:00+01:00", with the offset kept.
  if (const auto point = text.find('.'); point != std::string::npos) text.erase(point, 4);
  return text;
}

std::optional<UpdatesModel::Moment> updatesMomentOf(const std::optional<std::string>& text) {
  // Missing text and unreadable text both give no moment.
  if (!text) return std::nullopt;
  const auto stamp = marlowgate::Timestamp::fromText(*text);
  if (!stamp) return std::nullopt;
  return stamp->date();
}

}  // namespace

// The initialisers read `environment_`, not the parameter, which has been moved from.
// `environment_` must therefore be declared before the members that read it.
UpdatesModel::UpdatesModel(AppEnvironment environment, base::MainQueue& mainQueue)
    : environment_(std::move(environment)),
      notifier_(mainQueue),
      build_(updatesRunningBuild(environment_.appInfo.build)),
      on_(environment_.settings.updates().updatesOn()),
      channel_(environment_.settings.updates().updateChannel()),
      channelSince_(updatesMomentOf(environment_.settings.updates().updateChannelSince())),
      notes_(std::make_unique<UpdatesNotes>(*this, environment_, notifier_)) {
  if (const auto at = environment_.settings.updates().lastUpdateCheckAt()) lastCheck_ = at->date();
}

// Destroying `notes_` needs the full type of `UpdatesNotes`, which is included here.
UpdatesModel::~UpdatesModel() = default;

std::string_view UpdatesModel::toText(Origin origin) { return origin == Origin::menu ? "menu" : "settings"; }

std::string_view UpdatesModel::toText(Outcome outcome) {
  switch (outcome) {
    case Outcome::noneFound:
      return "none_found";
    case Outcome::found:
      return "found";
    case Outcome::failed:
      break;
  }
  return "failed";
}

// The shared pointer from `lock` ends with this statement, so the result owns nothing: use it at
// once and do not store it.
UpdateDriving* UpdatesModel::driver() const { return driver_.lock().get(); }

void UpdatesModel::record(const TallowmereEvent& event) const { environment_.record(event); }

void UpdatesModel::appDidLaunch() {
  auto settings = environment_.settings;
  const auto last = settings.updates().lastRunBuild();
  // A first launch has no stored build and records nothing. Going from 120 to 125 stores 120 as
  // the build updated from and records the event; going back from 125 to 120 is only logged.
  if (last && *last != build_ && build_ > 0) {
    if (*last < build_) {
      settings.updates().setUpdatedFromBuild(*last);
      record(events::updateInstalled(*last));
    }
    environment_.log->event(LogCategories::updates, LogEvent::updatesInstalled,
                            {{"fromBuild", LogValue::count(*last)}, {"build", LogValue::count(build_)}});
  }
  // Stored after the comparison, which needs the previous value. A build number of 0, from
  // unreadable text, is never stored.
  if (build_ > 0) settings.updates().setLastRunBuild(build_);
}

std::optional<RequiredUpdate> UpdatesModel::required(std::int64_t minimumBuild, const std::string& reason) const {
  if (!RequiredUpdate::isRequired(build_, minimumBuild)) return std::nullopt;
  // Until a feed has loaded, the required build is taken to be available. After that, a minimum of
  // 130 with 128 as the newest allowed build gives false, and no allowed build counts as 0.
  const bool available = !notes_->feedLoaded() || notes_->newestAllowedBuild().value_or(0) >= minimumBuild;
  return RequiredUpdate{minimumBuild, reason, available};
}

void UpdatesModel::becameIdle() {
  // Cleared before it runs, so the action can set a new `whenIdle` without losing it.
  auto action = std::move(whenIdle);
  whenIdle = nullptr;
  if (action) action();
}

// A press counts as checking even before the updater has begun a check.
bool UpdatesModel::checking() const { return checkPhase_.kind == UpdateCheckPhase::Kind::begun || pressOrigin_; }

bool UpdatesModel::canCheckNow() const {
  return started_ && checkPhase_.kind != UpdateCheckPhase::Kind::begun && !pressOrigin_ && !waiting_ && !found_;
}

std::optional<UpdateFailure> UpdatesModel::shownFailure() const {
  // A failure whose code is not shown stays in `failure_` but does not reach the status line.
  if (failure_ && isShown(failure_->code)) return failure_;
  return std::nullopt;
}

bool UpdatesModel::offNoticeShows() const { return !on_ && !environment_.settings.updates().updatesOffNoticeShown(); }

void UpdatesModel::setOn(bool on) {
  if (on == on_) return;
  set(on_, on);
  auto settings = environment_.settings;
  settings.updates().setUpdatesOn(on);
  record(events::settingChanged(usage::ChangedSetting::updates));
  // Turning updates on resets the notice, so it shows again the next time they are turned off.
  if (on) settings.updates().setUpdatesOffNoticeShown(false);
  notifier_.notifyChanged();  // the off notice reads the settings
  if (auto* d = driver()) d->setAutomatic(on);
}

void UpdatesModel::offNoticeSeen() {
  // Ignored while updates are on; otherwise the notice would already count as seen at the next
  // turning off.
  if (on_) return;
  auto settings = environment_.settings;
  settings.updates().setUpdatesOffNoticeShown(true);
  notifier_.notifyChanged();
}

void UpdatesModel::setChannel(UpdateChannel channel, Moment now) {
  // Choosing the same channel again keeps the date since when it has been in use.
  if (channel == channel_) return;
  set(channel_, channel);
  set(channelSince_, std::optional(now));
  auto settings = environment_.settings;
  settings.updates().setUpdateChannel(channel);
  settings.updates().setUpdateChannelSince(updatesSecondsText(now));
  record(events::settingChanged(usage::ChangedSetting::updateChannel));
  // Called last, because the check it may start reads the allowed channels from the new
  // `channel_`.
  if (auto* d = driver()) d->channelChanged();
}

void UpdatesModel::checkNow(Origin from, Moment now) {
  // A press does nothing while an update is already found or waiting, or while an earlier press is
  // pending.
  if (!started_ || waiting_ || found_ || pressOrigin_) return;
  set(pressOrigin_, std::optional(from));
  set(checkingSince_, std::optional(now));
  set(checkFailed_, false);
  if (checkPhase_.kind == UpdateCheckPhase::Kind::begun) return;  // the running check is adopted
  if (auto* d = driver()) d->checkNow();
}

void UpdatesModel::installNow() {
  set(failure_, std::nullopt);
  set(couldNotStart_, false);
  set(checkFailed_, false);
  // An update that is already downloaded goes straight to its install, so "downloading" is shown
  // only for the others.
  if (!(waiting_ && waitingDownloaded_)) {
    set(downloading_, true);
    set(installAsked_, true);
  }
  // Without a driver nothing could start the install: the band must not say "downloading" for ever.
  if (auto* d = driver()) return d->installNow();
  updateNowLetGo(true);
}

void UpdatesModel::declined(std::int64_t build) { record(events::updateDeclined(build)); }

UpdatesLine UpdatesModel::line(bool busy, Moment now) const {
  // These values fill `UpdatesLine::Input` by position and must keep the order of its fields. The
  // last one is true once a check has had an outcome, whatever it was.
  return UpdatesLine::line({on_, notes_->runningBeta(), checking(), checkingSince_, offered(), busy,
                            shownFailure().has_value(), lastCheck_, lastCheckOutcome_.has_value()},
                           now);
}

std::optional<UpdatesModel::Moment> UpdatesModel::nextLineChange(bool busy, Moment now) const {
  // Must pass the same values as `line`, or the moment returned would belong to a different line.
  return UpdatesLine::nextChange({on_, notes_->runningBeta(), checking(), checkingSince_, offered(), busy,
                                  shownFailure().has_value(), lastCheck_, lastCheckOutcome_.has_value()},
                                 now);
}

bool UpdatesModel::checkNowAvailable(bool busy, Moment now) const {
  // The line says "checking" for one second after a press even if the check has already ended, and
  // the button stays unavailable for as long.
  return canCheckNow() && !std::holds_alternative<UpdatesLine::Checking>(line(busy, now).state);
}

void UpdatesModel::setStarted(bool started) { set(started_, started); }
void UpdatesModel::setWithoutFeed() { set(withoutFeed_, true); }
void UpdatesModel::setDownloading(bool downloading) { set(downloading_, downloading); }
void UpdatesModel::setLastCheck(std::optional<Moment> at) { set(lastCheck_, at); }

// A seeded waiting update counts as downloaded.
void UpdatesModel::seed(const Seed& seed) {
  set(waiting_, seed.waiting);
  set(waitingDownloaded_, seed.waiting.has_value());
  set(failure_, seed.failure);
  set(lastCheck_, seed.lastCheck);
  set(found_, seed.found);
  set(checkFailed_, seed.checkFailed);
  notes_->seed(seed.notes, seed.feedLoaded);
}

}  // namespace tallowmere
