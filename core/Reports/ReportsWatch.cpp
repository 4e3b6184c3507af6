/*
 * Asks the service for unseen report changes and turns the answer into a count, a newest moment
 * and notifications. A check started by the timer or a caller runs its request on the background
 * worker, and `answered` takes the result on the main queue, updates the published values and
 * passes the changes to `tell`. Checks that arrive while a request is out join it through
 * `waitingForAnswer_`. State is touched on the main thread only, so there is no lock; the worker
 * holds the account and service but just a weak reference to the watch.
 */
#include "core/Reports/ReportsWatch.hpp"

#include <algorithm>

#include "base/MainQueue.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Reports/ReportsAccount.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/Settings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

std::shared_ptr<ReportsWatch> ReportsWatch::make(Setup setup) {
  return std::shared_ptr<ReportsWatch>(new ReportsWatch(std::move(setup)));
}

ReportsWatch::ReportsWatch(Setup setup) : setup_(std::move(setup)), notifier_(*setup_.mainQueue) {}

ReportsWatch::~ReportsWatch() {
  if (timer_) timer_();
}

marlowgate::LogToken ReportsWatch::reasonWord(const ServiceError& error) {
  if (std::holds_alternative<ServiceUnreachable>(error)) return "unreachable";
  if (std::holds_alternative<ServiceRefused>(error)) return "refused";
  return "failed";
}

// An offset that gives no timestamp falls back to UTC, so the moment is kept and only the zone is
// lost.
marlowgate::Timestamp ReportsWatch::stamp(base::Clock::WallTime at) const {
  auto timestamp = marlowgate::Timestamp::at(at, setup_.utcOffset ? setup_.utcOffset(at) : 0);
  if (!timestamp) timestamp = marlowgate::Timestamp::at(at, 0);
  return *timestamp;
}

bool ReportsWatch::mayAsk() const { return setup_.account->session() && !setup_.account->recordsLocked(); }

void ReportsWatch::clear() {
  unseenCount_.set(0);
  latestChange_.set(std::nullopt);
}

void ReportsWatch::start() {
  if (started_) return;
  started_ = true;
  scheduleTimer();
}

// `started_` drops before the cancel, so a timer check still waiting for its answer finds it false
// and sets no new timer.
void ReportsWatch::stop() {
  started_ = false;
  if (auto cancel = std::exchange(timer_, nullptr)) cancel();
}

void ReportsWatch::scheduleTimer() {
  // The next wait starts only once a timer check is over, so a long check delays it rather than
  // overlapping it.
  timer_ = setup_.afterBoottime(period_, [weak = weak_from_this()] {
    auto watch = weak.lock();
    if (!watch || !watch->started_) return;
    watch->check(Reason::timer, [weak] {
      if (auto again = weak.lock(); again && again->started_) again->scheduleTimer();
    });
  });
}

void ReportsWatch::check(Reason reason, std::function<void()> done) {
  if (!mayAsk()) {
    clear();
    if (done) done();
    return;
  }
  // Only activation is held back, and only by a check that succeeded: a failed one leaves
  // `lastCheckedAt_` alone. With a success at 12:00:00, activation at 12:00:59 asks nothing and at
  // 12:01:00 it asks.
  if (reason == Reason::becameActive && *lastCheckedAt_) {
    const auto since = setup_.clock->now() - lastCheckedAt_.get()->date();
    if (since < std::chrono::seconds(static_cast<int>(activationHold))) {
      if (done) done();
      return;
    }
  }
  // Queued before the `asking_` test, so a caller that joins a running request is told when that
  // one ends.
  if (done) waitingForAnswer_.push_back(std::move(done));
  if (asking_) return;
  asking_ = true;
  setup_.background(
      [weak = weak_from_this(), account = setup_.account, service = setup_.service, mainQueue = setup_.mainQueue] {
        auto answer = account->authorizedResult<std::vector<UnseenReport>>(
            [&](const std::string& token) { return service->reports().unseenReports(token); });
        mainQueue->post([weak, answer = std::move(answer)] {
          if (auto watch = weak.lock()) watch->answered(answer);
        });
      });
}

void ReportsWatch::answered(const ServiceResult<std::vector<UnseenReport>>& answer) {
  if (answer) {
    lastCheckedAt_.set(stamp(setup_.clock->now()));
    unseenCount_.set(static_cast<int>(answer->size()));
    std::optional<ReportMoment> newest;
    for (const auto& change : *answer)
      if (!newest || change.changedAt > *newest) newest = change.changedAt;
    latestChange_.set(newest);
    tell(*answer);
  } else if (statusOf(answer.error()) == 403 && codeOf(answer.error()) == "keys.records_locked") {
    // Locked records empty the published values, while the failures handled below leave the last
    // known ones standing. `asking_` stays true until the re-read is over, so checks made
    // meanwhile join this one.
    clear();
    // The re-read blocks on the service: it runs on the worker, and the check ends once it is done.
    setup_.background([weak = weak_from_this(), account = setup_.account, mainQueue = setup_.mainQueue] {
      account->readRecordsLock();
      mainQueue->post([weak] {
        if (auto watch = weak.lock()) {
          watch->asking_ = false;
          for (auto& done : std::exchange(watch->waitingForAnswer_, {})) done();
        }
      });
    });
    return;
  } else {
    setup_.log->error(LogCategories::reports, "reports.fetch_failed",
                      {{"reason", marlowgate::LogValue::token(reasonWord(answer.error()))}});
  }
  asking_ = false;
  // The list is swapped out first: a callback may call `check` again, which would otherwise grow
  // the vector being walked.
  for (auto& done : std::exchange(waitingForAnswer_, {})) done();
}

// Shows the changes newer than the stored moment, oldest first. With 1000 ms stored and changes at
// 900, 1000, 1200 and 1100, it shows 1100 and then 1200 and stores 1200. A change at exactly the
// stored millisecond counts as told.
void ReportsWatch::tell(const std::vector<UnseenReport>& changes) {
  std::optional<std::int64_t> threshold;
  if (auto through = setup_.settings->account().reportsNotifiedThrough()) threshold = through->millisecondsSince1970;
  std::vector<UnseenReport> kept;
  for (const auto& change : changes) {
    const auto moment = stamp(change.changedAt).millisecondsSince1970;
    if (!threshold || moment > *threshold) kept.push_back(change);
  }
  if (kept.empty()) return;
  // The order also matters for the last line, which takes the newest moment from the back.
  std::ranges::stable_sort(kept, {}, &UnseenReport::changedAt);
  for (const auto& change : kept) {
    if (change.change == ReportChange::status)
      setup_.notifier->show({AppNotification::ReportStatus{change.id, change.supportID}});
    else
      setup_.notifier->show({AppNotification::ReportReply{change.id}});
  }
  setup_.settings->account().setReportsNotifiedThrough(stamp(kept.back().changedAt));
}

void ReportsWatch::accountChanged() {
  if (!mayAsk()) clear();
}

void ReportsWatch::opened(const base::UUID&) {
  // A local guess until the next answer sets the real count; the test keeps it from going below
  // zero.
  if (*unseenCount_ > 0) unseenCount_.set(*unseenCount_ - 1);
}

}  // namespace tallowmere
