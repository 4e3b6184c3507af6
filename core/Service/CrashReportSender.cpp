/*
 * Sends stored crash reports one after another and decides when to try again. Every trigger ends
 * in `kick`, which hands one `drain` to `run`; `drain` repeats `sendOnce` until an outcome tells
 * it to stop. A kept report sets `waitUntil_` and a timer that kicks again. `lock_` guards the
 * flags, counters and wait, and is released before callbacks, store calls and requests, since the
 * mutex is not recursive.
 */
#include "core/Service/CrashReportSender.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using marlowgate::LogValue;

base::Clock::Duration senderSeconds(double seconds) {
  return std::chrono::duration_cast<base::Clock::Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// The constructor is private, so `make_shared` cannot reach it. Shared ownership is required,
// because `weak_from_this` gives an empty pointer without it.
std::shared_ptr<CrashReportSender> CrashReportSender::make(Setup setup) {
  return std::shared_ptr<CrashReportSender>(new CrashReportSender(std::move(setup)));
}

CrashReportSender::CrashReportSender(Setup setup) : setup_(std::move(setup)) {}

void CrashReportSender::start() {
  {
    std::lock_guard guard(lock_);
    if (started_) return;
    started_ = true;
  }
  kick();
}

void CrashReportSender::kick() {
  {
    std::lock_guard guard(lock_);
    if (draining_) return;
    // Set before the work is handed over, so a `settle` right after a kick also waits for a drain
    // that has not begun yet.
    draining_ = true;
  }
  std::weak_ptr<CrashReportSender> weak = weak_from_this();
  setup_.run([weak] {
    auto sender = weak.lock();
    if (!sender) return;
    sender->drain();
    // `guard` is declared after `sender` and so goes first: the mutex is unlocked before what may
    // be the last reference is released.
    std::lock_guard guard(sender->lock_);
    sender->draining_ = false;
    sender->settled_.notify_all();
  });
}

// `failures_` stays, so the back-off goes on from where it was: after a third failure (240 s) a
// fourth gives 480 s, before the random stretch.
void CrashReportSender::networkReturned() {
  {
    std::lock_guard guard(lock_);
    waitUntil_.reset();
  }
  kick();
}

void CrashReportSender::consentChanged() {
  if (!setup_.consent()) {
    // A drain under way stops at its next send.
    dropUnlessWaiting();
    return;
  }
  {
    std::lock_guard guard(lock_);
    failures_ = 0;
    waitUntil_.reset();
  }
  kick();
}

void CrashReportSender::dropUnlessWaiting() {
  if (!setup_.mayWait || !setup_.mayWait()) setup_.store->removeAll();
}

void CrashReportSender::settle() {
  std::unique_lock guard(lock_);
  settled_.wait(guard, [this] { return !draining_; });
}

bool CrashReportSender::waitingAhead() const { return waitUntil_ && setup_.clock->now() < *waitUntil_; }

void CrashReportSender::drain() {
  {
    std::lock_guard guard(lock_);
    // Kicks during a wait end here, whether from a new report or an earlier timer. At the exact
    // moment `waitUntil_` the drain may go on.
    if (waitingAhead()) return;
  }
  for (;;) {
    Outcome outcome = sendOnce();
    // Both outcomes take the report out of the store, so the next round meets another one.
    if (std::holds_alternative<Sent>(outcome) || std::holds_alternative<Refused>(outcome)) {
      std::lock_guard guard(lock_);
      if (waitingAhead()) return;
      continue;
    }
    if (const auto* kept = std::get_if<Kept>(&outcome)) {
      {
        std::lock_guard guard(lock_);
        // The wait is recorded as well as timed, so that other kicks respect it too.
        waitUntil_ = setup_.clock->now() + senderSeconds(kept->waitSeconds);
      }
      std::weak_ptr<CrashReportSender> weak = weak_from_this();
      setup_.after(kept->waitSeconds, [weak] {
        if (auto sender = weak.lock()) sender->kick();
      });
    }
    return;  // kept, nothing to send, not allowed, turned off by the account, awaiting the terms
  }
}

CrashReportSender::Outcome CrashReportSender::sendOnce() {
  if (!setup_.consent()) {
    dropUnlessWaiting();
    return NotAllowed{};
  }
  // No timer is set for this outcome; the reports stay until another kick comes.
  if (setup_.termsAgreed && !setup_.termsAgreed()) return AwaitingTerms{};
  auto waiting = setup_.store->waiting();
  if (waiting.empty()) return NothingToSend{};
  // `report` refers into `waiting`, which must live until the end of this method.
  const CrashReport& report = waiting.front();

  // Without a session the report goes out with no token. With one, `authorize` supplies the token
  // and may run the lambda a second time after a refresh.
  ServiceResult<DiagnosticsAnswer> answer = setup_.signedIn()
                                                ? setup_.authorize([this, &report](const std::string& token) {
                                                    return setup_.service->intake().postDiagnostics(report, token);
                                                  })
                                                : setup_.service->intake().postDiagnostics(report, std::nullopt);

  if (answer) {
    if (answer->usageReporting == false) {
      // This request succeeded, but the account's setting wins: the whole store is emptied, not
      // just this report, and it is not counted in `sent_`.
      setup_.accountTurnedOff();
      setup_.store->removeAll();
      std::lock_guard guard(lock_);
      failures_ = 0;
      return TurnedOffByAccount{};
    }
    setup_.store->remove(report.reportID);
    {
      std::lock_guard guard(lock_);
      failures_ = 0;
      waitUntil_.reset();
      ++sent_;
      lastSentAt_ = setup_.clock->now();
    }
    setup_.log->info(LogCategories::crash, marlowgate::LogCode("crash.report_sent"),
                     {{"stored", LogValue::flag(answer->stored)}});
    return Sent{};
  }
  const auto* refused = std::get_if<ServiceRefused>(&answer.error());
  // These two statuses concern the report itself, so repeating it would hold up the ones behind
  // it. Any other error keeps it.
  if (refused && (refused->status == 400 || refused->status == 413)) {
    setup_.store->drop(report.reportID);
    setup_.log->error(LogCategories::crash, marlowgate::LogCode("crash.report_refused"),
                      {{"status", LogValue::status(refused->status)}});
    return Refused{refused->status};
  }
  return failed(answer.error());
}

CrashReportSender::Outcome CrashReportSender::failed(const ServiceError& error) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  int failures = 0;
  {
    std::lock_guard guard(lock_);
    failures = ++failures_;
  }
  setup_.log->error(LogCategories::crash, marlowgate::LogCode("crash.send_failed"),
                    {{"status", LogValue::status(refused ? refused->status : 0)}});
  // The service's own wait is taken as it is, without cap or stretch, though the failure has
  // already been counted.
  if (refused && refused->retryAfterSeconds) return Kept{static_cast<double>(*refused->retryAfterSeconds)};
  // The base doubles with each failure: 60 s, 120 s, 240 s, up to 15360 s for the ninth. The tenth
  // would give 30720 s and is cut to 21600 s. The exponent stops at 30.
  double base = std::min(longestBase, 60.0 * std::ldexp(1.0, std::min(std::max(failures - 1, 0), 30)));
  // The stretch adds less than a fifth: a base of 60 s with a random 0.5 waits 66 s.
  return Kept{(1.0 + setup_.random() / 5.0) * base};
}

int CrashReportSender::sentSinceLaunch() const {
  std::lock_guard guard(lock_);
  return sent_;
}

std::optional<base::Clock::WallTime> CrashReportSender::lastSentAt() const {
  std::lock_guard guard(lock_);
  return lastSentAt_;
}

int CrashReportSender::waiting() const { return setup_.store->count(); }

int CrashReportSender::droppedSinceLaunch() const { return setup_.store->droppedSinceLaunch(); }

}  // namespace tallowmere
