// The background senders the model makes for the program. The sender of usage events: the
// service client, consent, the signed-in account and its token, the network path, and a return of
// the network that also sends the waiting problem reports and crash reports. The sender of the
// crash, hang and stall reports the program's watch stores, over the same account and service.
// Nothing of the person goes on its own before the terms are agreed; what waited goes then.
#include <memory>
#include <mutex>
#include <random>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/App/AppSenders.hpp"

#include "core/App/AppModel.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/EventsSender.hpp"
#include "core/App/ForwardingCrashReportSending.hpp"
#include "core/App/SessionClockTime.hpp"
#include "core/App/SignedInSenders.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Meeting/MainTimers.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "core/Service/CrashReportSender.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere {
namespace {

// A random fraction in [0, 1) for the sender's back-off stretch; called on the sender's queue.
std::function<double()> senderRandom() {
  struct Source {
    std::mutex lock;
    std::mt19937_64 engine{std::random_device{}()};
  };
  return [source = std::make_shared<Source>()] {
    std::lock_guard guard(source->lock);
    return std::uniform_real_distribution<double>(0.0, 1.0)(source->engine);
  };
}

}  // namespace

AppSenders::AppSenders(const AppEnvironment& environment, base::MainQueue& mainQueue, Given given)
    : environment_(environment),
      mainQueue_(mainQueue),
      eventsSender_(std::move(given.eventsSender)),
      reportImages_(std::move(given.reportImages)),
      networkPath_(std::move(given.networkPath)),
      crashReportStore_(std::move(given.crashReportStore)),
      crashReportsThrough_(std::move(given.crashReportsThrough)) {}

AppSenders::~AppSenders() = default;

void AppSenders::make(Made made) {
  made_ = std::move(made);
  makeReports();
  makeEventsSender();
  makeCrashReportSender();
  sendWaitingOnceTheTermsAreAgreed();
}

// Crash reports and problem reports that waited for the terms go when the person agrees to them
// (here, or on the account), not at the next launch.
void AppSenders::sendWaitingOnceTheTermsAreAgreed() {
  const auto& ledger = environment_.consentLedger;
  if (!ledger) return;
  termsWereAgreed_ = ConsentModel::termsAgreed(*ledger);
  ledger->observe([weak = made_.model, &main = mainQueue_] {
    main.post([weak] {
      auto model = weak.lock();
      if (model && !model->lifecycle().isQuitting()) model->senders().termsAnswerMayHaveChanged();
    });
  });
}

void AppSenders::termsAnswerMayHaveChanged() {
  const bool agreed = ConsentModel::termsAgreed(*environment_.consentLedger);
  if (agreed == termsWereAgreed_) return;
  termsWereAgreed_ = agreed;
  if (!agreed) return;
  if (crashReportsThrough_) crashReportsThrough_->consentChanged();
  if (reportSender_) reportSender_->sendWaiting();
}

void AppSenders::forwardCrashReports() {
  if (environment_.senders.crashReportsOnItsOwn && crashReportsThrough_ && crashReports_)
    crashReportsThrough_->forwardTo(crashReports_);
}

void AppSenders::startEventsSender() {
  if (environment_.senders.eventsSendOnItsOwn) eventsSender_->start();
}

void AppSenders::startReports() {
  reportSender_->sendWaiting();
  if (environment_.senders.reportsWatchOnItsOwn) reportsWatch_->start();
  reportsWatch_->check(ReportsWatch::Reason::launch);
}

void AppSenders::endForQuit() {
  eventsSender_->endForQuit();
  if (crashReportsThrough_) crashReportsThrough_->forwardTo(nullptr);
}

void AppSenders::stopReportsWatch() { reportsWatch_->stop(); }

void AppSenders::shutDown() {
  if (crashWork_) crashWork_->shutdown();
  if (reportWork_) reportWork_->shutdown();
  if (diagnosticsWork_) diagnosticsWork_->shutdown();
}

void AppSenders::makeEventsSender() {
  if (eventsSender_) return;  // the owner's
  if (!networkPath_) {
    eventsSender_ = std::make_shared<NoEventsSender>();
    return;
  }
  const auto& env = environment_;
  const auto& senders = made_.signedIn;
  std::weak_ptr<AppModel> weak = made_.model;
  auto& main = mainQueue_;
  eventsSender_ = EventsSender::make({
      .events = env.events,
      .service = env.account.service,
      .consent = [ledger = env.consentLedger] { return ledger && ConsentModel::usageMaySend(*ledger); },
      .signedInAccount = [context = env.eventContext] { return context->accountID(); },
      .authorize = senders.events,
      .accountTurnedOff = accountTurnedUsageOff(),
      .log = env.log,
      .now = [clock = env.clock] { return clock->wallTime(); },
      .after = nullptr,
      .random = senderRandom(),
      .path = networkPath_,
      // The problem reports and crash reports waiting for the network go as well.
      .networkReturned =
          [weak, &main] {
            main.post([weak] {
              auto model = weak.lock();
              if (!model || model->lifecycle().isQuitting()) return;
              auto& senders = model->senders();
              senders.reportSender_->sendWaiting();
              model->sync().networkReturned();
              if (senders.crashReports_) senders.crashReports_->networkReturned();
            });
          },
  });
}

// Either sender may hear it, on its own queue: the consent model follows the account on the main
// thread.
std::function<void()> AppSenders::accountTurnedUsageOff() {
  return [weak = made_.model, &main = mainQueue_] {
    main.post([weak] {
      if (auto model = weak.lock(); model && !model->lifecycle().isQuitting())
        (void)model->consent().followAccount(false, false);
    });
  };
}

void AppSenders::makeCrashReportSender() {
  if (!crashReportStore_ || !networkPath_) return;
  const auto& env = environment_;
  const auto& senders = made_.signedIn;
  // Each drain blocks on the service, one report at a time, on a queue of its own.
  crashWork_ = std::make_shared<base::SerialQueue>("app.tallowmere.crash-sender");
  crashReports_ = CrashReportSender::make({
      .store = crashReportStore_,
      .service = env.account.service,
      .consent =
          [ledger = env.consentLedger] {
            return ledger && ledger->allows(purposeID(TallowmerePurpose::crashReporting));
          },
      .signedIn = senders.signedIn,
      .authorize = senders.crashReports,
      .accountTurnedOff = accountTurnedUsageOff(),
      .log = env.log,
      .clock = std::make_shared<SessionClockTime>(env.clock),
      .run =
          [queue = std::weak_ptr(crashWork_)](std::function<void()> drain) {
            if (auto held = queue.lock()) held->async(std::move(drain));
          },
      // The wait is timed on the main thread; the drain it starts goes to the queue again.
      .after = [timers = made_.timers](double seconds,
                                       std::function<void()> retry) { (void)timers->after(seconds, std::move(retry)); },
      .random = senderRandom(),
      // Crash reporting allowed is not enough: nothing leaves before the terms are agreed.
      .termsAgreed = [ledger = env.consentLedger] { return ledger && ConsentModel::termsAgreed(*ledger); },
      // Reports caught before the person answered wait for the answer rather than go.
      .mayWait = [ledger = env.consentLedger] { return ledger && ConsentModel::crashReportsMayWait(*ledger); },
  });
}

}  // namespace tallowmere
