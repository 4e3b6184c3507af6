#include "platform/Diagnostics/ProgramWatch.hpp"

#include <chrono>
#include <utility>

#include "base/SerialQueue.hpp"
#include "core/App/AppSenders.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Diagnostics/CrashCollector.hpp"
#include "core/Diagnostics/CrashPayloadSubscriber.hpp"
#include "core/Diagnostics/CrashReportSending.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Diagnostics/MainThreadWatch.hpp"
#include "core/Diagnostics/StallReports.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "platform/Crash/CrashHandler.hpp"
#include "platform/Diagnostics/EventLoopWatch.hpp"
#include "platform/Diagnostics/HangSampler.hpp"

namespace tallowmere::platform {

bool ProgramWatch::allowed(const AppEnvironment& environment) {
  // Caught and kept also before the person has answered (a first run, the terms not yet agreed):
  // the reports wait in their bounded store for the answer, and only then go or are deleted.
  return environment.consentLedger && ConsentModel::crashReportsMayWait(*environment.consentLedger);
}

ProgramWatch::ProgramWatch(Setup setup)
    : setup_(std::move(setup)),
      store_(std::make_shared<CrashReportStore>(setup_.environment.dataFolder, setup_.environment.identifiers.userID)),
      work_(std::make_shared<base::SerialQueue>("app.tallowmere.crash-reports")) {
  if (!setup_.sender) setup_.sender = std::make_shared<NoCrashReportSending>();
  const AppEnvironment& environment = setup_.environment;
  const auto pending = environment.dataFolder / CrashCollector::folderName;
  const std::string executableName = setup_.executable.filename().string();
  auto allowedNow = [environment] { return allowed(environment); };
  auto contextAt = AppSenders::crashContext(environment, executableName);
#if !defined(__SANITIZE_ADDRESS__)
  // A build with the address sanitizer keeps the sanitizer's own handler: its report says more
  // to whoever runs such a build, and ours would take the signal from it.
  if (CrashHandler::install(pending, environment.appInfo.build)) {
    CrashHandler::setAllowed(allowedNow());
    CrashHandler::watchMainThread();
  }
#endif

  // What earlier runs left, collected away from the main thread; the sender starts after it.
  work_->async([allowedNow, contextAt, store = store_, log = environment.log, sender = setup_.sender, pending,
                running = CrashHandler::captureName()] {
    CrashPayloadSubscriber subscriber(
        {.allowed = allowedNow, .context = contextAt, .store = store, .log = log, .added = [sender] {
           sender->reportAdded();
         }});
    CrashCollector::collect(pending, running, subscriber);
    sender->start();
  });

  // The watch samples a hang through the sampler, which reads the watch back: the sampler holds it
  // weakly, and the watch reaches the sampler through this object, which outlives neither.
  watch_ =
      std::make_shared<MainThreadWatch>(MainThreadWatch::Setup{.log = environment.log,
                                                               .interval = MainThreadWatch::applicationInterval,
                                                               .threshold = MainThreadWatch::applicationThreshold,
                                                               .logs = true,
                                                               .uptime = [] { return EventLoopWatch::uptimeSeconds(); },
                                                               .mainThreadCPU = nullptr,
                                                               .stillStalled =
                                                                   [this](double seconds) {
                                                                     if (sampler_) sampler_->stillStalled(seconds);
                                                                   }});
  sampler_ = std::make_unique<HangSampler>(watch_);
  auto reports = std::make_shared<StallReports>(StallReports::Setup{
      .consent = allowedNow,
      .context =
          [contextAt] { return contextAt(marlowgate::Timestamp::inLocalZone(std::chrono::system_clock::now())); },
      .store = store_,
      .added = [sender = setup_.sender] { sender->reportAdded(); },
      .work =
          [work = std::weak_ptr(work_)](std::function<void()> job) {
            if (auto queue = work.lock()) queue->async(std::move(job));
          }});
  watch_->setOnStallEnded([reports](double seconds) { reports->stallEnded(seconds); });
  loop_ = std::make_unique<EventLoopWatch>(watch_);
}

ProgramWatch::~ProgramWatch() {
  // The event loop first (it stops the watch): no stall may reach a sampler or a queue that is going.
  loop_.reset();
  sampler_.reset();
  work_.reset();
}

void ProgramWatch::consentChanged() {
  CrashHandler::setAllowed(allowed(setup_.environment));
  setup_.sender->consentChanged();
}

void ProgramWatch::finish() { CrashHandler::finish(); }

void ProgramWatch::describe(DiagnosticsBuilder::State& state) const {
  state.stalls = watch_->stalls();
  state.longestStallMs = watch_->longestMilliseconds();
  DiagnosticsBuilder::CrashReportFacts facts;
  facts.sent = setup_.sender->sentSinceLaunch();
  if (auto last = setup_.sender->lastSentAt()) facts.lastSentAt = marlowgate::Timestamp::inLocalZone(*last);
  facts.waiting = store_->count();
  facts.dropped = store_->droppedSinceLaunch();
  state.crashReports = facts;
}

}  // namespace tallowmere::platform
