// Problem reports and the diagnostics file: the report parts the model owns for the run, the
// models of the report windows, the diagnostics made in the background, and the facts of the
// running installation that every crash, hang and stall report carries.
#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>
#include <vector>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/App/AppSenders.hpp"

#include "core/App/AccountReports.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/DiagnosticsMaker.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Meeting/MainTimers.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportRecorder.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/ReportTranscription.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Sync/SyncSleeper.hpp"
#include "core/Updates/ReleaseNotes.hpp"

namespace tallowmere {
namespace {

// Hands work to a queue for as long as the queue lives.
std::function<void(std::function<void()>)> reportsOn(const std::shared_ptr<base::SerialQueue>& queue) {
  return [weak = std::weak_ptr(queue)](std::function<void()> work) {
    if (auto held = weak.lock()) held->async(std::move(work));
  };
}

// The main thread after a while, through the model's timers.
std::function<ReportSender::Cancel(double, std::function<void()>)> reportsAfter(std::shared_ptr<MainTimers> timers) {
  return [timers = std::move(timers)](double seconds, std::function<void()> work) -> ReportSender::Cancel {
    auto timer = timers->after(seconds, std::move(work));
    return [timer] { timer->cancel(); };
  };
}

// The reports watch's half-hour wait, on the clock that counts through sleep: a check that fell
// due while the lid was closed comes at the wake, not half an hour after it. The watch keeps one
// wait at a time, so they run one after another on a queue of their own; a cancelled wait, and
// every wait once the watch goes, ends at once.
class ReportsBootTimers {
 public:
  explicit ReportsBootTimers(base::MainQueue& mainQueue)
      : mainQueue_(mainQueue), queue_(std::make_unique<base::SerialQueue>("app.tallowmere.reports-watch")) {}
  ~ReportsBootTimers() {
    {
      std::lock_guard held(lock_);
      ending_ = true;
      for (auto& wait : waits_) wait.request_stop();
    }
    queue_->shutdown();
  }
  ReportsBootTimers(const ReportsBootTimers&) = delete;
  ReportsBootTimers& operator=(const ReportsBootTimers&) = delete;

  ReportsWatch::Cancel after(double seconds, std::function<void()> work) {
    std::stop_source stop;
    {
      std::lock_guard held(lock_);
      if (ending_) return [] {};
      waits_.push_back(stop);
    }
    queue_->async([this, stop, seconds, work = std::move(work)]() mutable {
      sleeper_.sleep(syncSeconds(seconds), stop.get_token());
      forget(stop);
      if (stop.stop_requested()) return;
      mainQueue_.post([stop, work = std::move(work)] {
        if (!stop.stop_requested()) work();
      });
    });
    return [stop]() mutable { stop.request_stop(); };
  }

 private:
  void forget(const std::stop_source& stop) {
    std::lock_guard held(lock_);
    std::erase(waits_, stop);
  }

  base::MainQueue& mainQueue_;
  BootClockSleeper sleeper_;
  std::mutex lock_;
  std::vector<std::stop_source> waits_;
  bool ending_ = false;
  std::unique_ptr<base::SerialQueue> queue_;
};

// The build as a decimal number with an optional sign; 0 when it is not one.
std::int64_t crashRunningBuild(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t build = 0;
  const auto* end = digits.data() + digits.size();
  auto [at, failure] = std::from_chars(digits.data(), end, build);
  return failure == std::errc() && at == end && !digits.empty() ? build : 0;
}

}  // namespace

// The setup's readiness as the main thread last saw it, for the sender's own queue.
struct AppSenders::ReportReadiness {
  std::mutex lock;
  bool ready = false;
  TranscriptionEngine engine = TranscriptionEngine::openAI;

  std::pair<bool, TranscriptionEngine> now() {
    std::lock_guard held(lock);
    return {ready, engine};
  }
};

void AppSenders::transcriptionSetupChanged(bool ready, TranscriptionEngine engine) {
  std::lock_guard held(reportReadiness_->lock);
  reportReadiness_->ready = ready;
  reportReadiness_->engine = engine;
}

void AppSenders::makeReports() {
  const auto& env = environment_;
  reportWork_ = std::make_shared<base::SerialQueue>("app.tallowmere.reports");
  diagnosticsWork_ = std::make_shared<base::SerialQueue>("app.tallowmere.diagnostics");
  reportsAccount_ = std::make_shared<AccountReports>(made_.account, mainQueue_);
  reportReadiness_ = std::make_shared<ReportReadiness>();
  auto transcription =
      std::make_shared<ReportTranscription>(env, [readiness = reportReadiness_] { return readiness->now(); });
  reportSender_ =
      ReportSender::make({ReportDraftStore(env.dataFolder, env.identifiers.userID, env.log), reportsAccount_,
                          env.account.service, env.consentLedger, env.log,
                          [clock = env.clock] { return marlowgate::Timestamp::inLocalZone(clock->wallTime()); },
                          std::move(transcription), &mainQueue_, reportsOn(reportWork_), reportsAfter(made_.timers)});
  makeReportsWatch();
}

void AppSenders::makeReportsWatch() {
  const auto& env = environment_;
  reportsWatch_ = ReportsWatch::make({
      .account = reportsAccount_,
      .service = env.account.service,
      .settings = std::make_shared<Settings>(env.settings),
      .notifier = env.notifier,
      .log = env.log,
      .clock = made_.clock,
      .utcOffset = [](base::Clock::WallTime at) { return marlowgate::Timestamp::inLocalZone(at).offsetSeconds; },
      .mainQueue = &mainQueue_,
      .background = reportsOn(reportWork_),
      .afterBoottime = [timers = std::make_shared<ReportsBootTimers>(mainQueue_)](
                           double seconds,
                           std::function<void()> work) { return timers->after(seconds, std::move(work)); },
  });
  // Once the records open (a sign-in, an unlock) the watch asks at once; once they close it forgets
  // what it had, as it may no longer ask.
  auto couldAsk = std::make_shared<bool>(reportsAccount_->session() && !reportsAccount_->recordsLocked());
  reportsAccountSeen_ = reportsAccount_->observe([weak = made_.model, couldAsk] {
    auto model = weak.lock();
    if (!model || model->lifecycle().isQuitting()) return;
    auto& senders = model->senders();
    const bool mayAsk = senders.reportsAccount_->session() && !senders.reportsAccount_->recordsLocked();
    const bool opened = mayAsk && !*couldAsk;
    *couldAsk = mayAsk;
    if (opened)
      senders.reportsWatch_->check(ReportsWatch::Reason::signedIn);
    else
      senders.reportsWatch_->accountChanged();
  });
}

void AppSenders::appBecameActive() {
  auto model = made_.model.lock();
  if (model && !model->lifecycle().isQuitting()) reportsWatch_->check(ReportsWatch::Reason::becameActive);
}

std::shared_ptr<ReportDraftModel> AppSenders::makeReportDraftModel() {
  const auto& env = environment_;
  std::weak_ptr<AppModel> weak = made_.model;
  ReportDraftModel::Setup setup{
      ReportDraftStore(env.dataFolder, env.identifiers.userID, env.log), reportSender_, reportsAccount_,
      env.recording.capture, reportImages_, env.log, [env](const TallowmereEvent& event) { env.record(event); },
      [clock = env.clock] { return marlowgate::Timestamp::inLocalZone(clock->wallTime()); },
      [weak] {
        auto model = weak.lock();
        return model && model->isRecordingOrPaused();
      },
      // An empty text once the model is gone: the report goes without the file.
      [weak](std::function<void(std::string)> give) {
        auto model = weak.lock();
        if (!model) return give("");
        model->senders().makeDiagnosticsInBackground(
            [give](const DiagnosticsFile&, const std::string& text) { give(text); });
      },
      [env](const std::filesystem::path& folder) {
        return std::make_shared<ReportRecorder>(folder, ReportRecorder::dependencies(env));
      },
      env.recording.recordingWritesOnItsOwn, env.appInfo, env.machine ? env.machine->modelIdentifier() : std::string(),
      env.machine ? env.machine->osVersion() : std::string(), &mainQueue_, reportsOn(reportWork_),
      reportsAfter(made_.timers)};
  return ReportDraftModel::make(std::move(setup));
}

std::shared_ptr<MyReportsModel> AppSenders::makeMyReportsModel() {
  const auto& env = environment_;
  return MyReportsModel::make({reportsAccount_, env.account.service, reportSender_,
                               ReportDraftStore(env.dataFolder, env.identifiers.userID, env.log), reportsWatch_,
                               env.log, [env](const TallowmereEvent& event) { env.record(event); }, env.appInfo,
                               &mainQueue_, reportsOn(reportWork_)});
}

void AppSenders::makeDiagnosticsInBackground(DiagnosticsMade done) {
  auto owner = made_.model.lock();
  if (!owner || owner->lifecycle().isQuitting()) return;
  // Two makings may overlap: the flag stays up until the last one ends.
  auto& setup = owner->setup();
  if (diagnosticsMaking_++ == 0 && !setup.makingDiagnostics) {
    setup.makingDiagnostics = true;
    setup.changeNotifier().notifyChanged();
  }
  auto make = diagnosticsMaker(*owner, diagnosticsSources);
  // The making holds the model weakly; this hold ends on the main thread, right here.
  std::weak_ptr<AppModel> weak = owner;
  owner.reset();
  diagnosticsWork_->async([make = std::move(make), weak, done = std::move(done), main = &mainQueue_] {
    // Held here and let go on the main thread: the model must never end on its own queue.
    auto model = weak.lock();
    if (!model) return;
    auto file = make();
    std::string text = file ? file->text() : std::string();
    main->post([model = std::move(model), done, file = std::move(file), text = std::move(text)]() mutable {
      // The making's hold ends here, on the main thread; if it was the last, the owner let the
      // model go while the file was made, and nobody is left to answer.
      std::weak_ptr<AppModel> owned = model;
      model.reset();
      model = owned.lock();
      if (!model) return;
      auto& setup = model->setup();
      if (--model->senders().diagnosticsMaking_ == 0 && setup.makingDiagnostics) {
        setup.makingDiagnostics = false;
        setup.changeNotifier().notifyChanged();
      }
      if (file && done) done(*file, text);
    });
  });
}

std::string AppSenders::crashSystemText(const std::string& distribution, const std::string& version,
                                        const std::string& kernel) {
  std::string text = "Linux";
  if (!distribution.empty()) text += " " + distribution;
  if (!version.empty()) text += " " + version;
  if (!kernel.empty()) text += " (" + kernel + ")";
  return text;
}

AppSenders::CrashContext AppSenders::crashContext(const AppEnvironment& environment,
                                                  const std::string& executableName) {
  CrashReportStripper::Context fixed;
  fixed.installID = environment.identifiers.installID;
  fixed.appVersion = environment.appInfo.version;
  fixed.build = environment.appInfo.build;
  const auto notes = ReleaseNotes::read(environment.dataFolder);
  fixed.channel = notes.isBeta(crashRunningBuild(environment.appInfo.build)) ? "beta" : "release";
  if (const auto& machine = environment.machine)
    fixed.osVersion = crashSystemText(machine->osName(), machine->osVersion(), machine->osBuild());
  else
    fixed.osVersion = crashSystemText("", "", "");
  fixed.ownBinaryNames = CrashReportStripper::defaultOwnBinaryNames();
  if (!executableName.empty()) fixed.ownBinaryNames.insert(executableName);
  return [fixed = std::move(fixed), holder = environment.eventContext](const marlowgate::Timestamp& at) {
    auto context = fixed;
    context.accountID = holder ? holder->accountID() : std::nullopt;
    context.occurredAt = at;
    return context;
  };
}

}  // namespace tallowmere
