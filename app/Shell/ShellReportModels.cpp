#include "app/Shell/ShellReportModels.hpp"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

#include "app/Shell/ShellReportsAccount.hpp"
#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/App/AppModel.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportRecorder.hpp"
#include "core/Reports/ReportSender.hpp"
#include "platform/Reports/QtReportImageCoder.hpp"

namespace tallowmere::app {

namespace {

marlowgate::Timestamp reportsNow() { return marlowgate::Timestamp::inLocalZone(std::chrono::system_clock::now()); }

// Runs the work on the main thread after that many seconds unless cancelled first.
std::function<void()> reportsAfter(double seconds, std::function<void()> work) {
  auto cancelled = std::make_shared<bool>(false);
  QTimer::singleShot(int(seconds * 1000), qApp, [cancelled, work = std::move(work)] {
    if (!*cancelled) work();
  });
  return [cancelled] { *cancelled = true; };
}

}  // namespace

ShellReportModels::ShellReportModels(std::shared_ptr<AppModel> app, base::MainQueue& mainQueue,
                                     std::function<MakeDiagnostics()> diagnostics)
    : app_(app), mainQueue_(mainQueue), diagnostics_(std::move(diagnostics)),
      queue_(std::make_shared<base::SerialQueue>("app.tallowmere.reports")),
      account_(std::make_shared<ShellReportsAccount>(app, mainQueue)) {
  const auto& environment = app->environment();
  std::weak_ptr<base::SerialQueue> queue = queue_;
  sender_ = ReportSender::make(
      {ReportDraftStore(environment.dataFolder, environment.identifiers.userID, environment.log), account_,
       environment.service, environment.consentLedger, environment.log, reportsNow, nullptr, &mainQueue,
       [queue](std::function<void()> work) {
         if (auto held = queue.lock()) held->async(std::move(work));
       },
       // The retry comes back to the main thread first, where the timers live, then goes to the queue.
       [](double seconds, std::function<void()> work) -> ReportSender::Cancel { return reportsAfter(seconds, std::move(work)); }});
  sender_->sendWaiting();
}

ShellReportModels::~ShellReportModels() = default;

std::shared_ptr<ReportDraftModel> ShellReportModels::makeReportDraftModel() {
  auto app = app_.lock();
  if (!app) return nullptr;
  const auto& environment = app->environment();
  std::weak_ptr<base::SerialQueue> queue = queue_;
  auto background = [queue](std::function<void()> work) {
    if (auto held = queue.lock()) held->async(std::move(work));
  };
  auto makeDiagnostics = [this, background, main = &mainQueue_](std::function<void(std::string)> give) {
    auto make = diagnostics_ ? diagnostics_() : MakeDiagnostics();
    if (!make) return;
    background([make, give, main] {
      auto text = make();
      if (text) main->post([give, text = std::move(*text)] { give(text); });
    });
  };
  ReportDraftModel::Setup setup{
      ReportDraftStore(environment.dataFolder, environment.identifiers.userID, environment.log),
      sender_,
      account_,
      environment.capture,
      std::make_shared<platform::QtReportImageCoder>(),
      environment.log,
      [weak = app_](const TallowmereEvent& event) {
        if (auto held = weak.lock()) held->environment().record(event);
      },
      reportsNow,
      [weak = app_] {
        auto held = weak.lock();
        return held && held->isRecordingOrPaused();
      },
      makeDiagnostics,
      [weak = app_](const std::filesystem::path& folder) -> std::shared_ptr<ReportRecorder> {
        auto held = weak.lock();
        if (!held) return nullptr;
        return std::make_shared<ReportRecorder>(folder, ReportRecorder::dependencies(held->environment()));
      },
      false,
      environment.appInfo,
      environment.machine ? environment.machine->modelIdentifier() : std::string(),
      environment.machine ? environment.machine->osVersion() : std::string(),
      &mainQueue_,
      background,
      reportsAfter};
  return ReportDraftModel::make(std::move(setup));
}

std::shared_ptr<MyReportsModel> ShellReportModels::makeMyReportsModel() {
  auto app = app_.lock();
  if (!app) return nullptr;
  const auto& environment = app->environment();
  std::weak_ptr<base::SerialQueue> queue = queue_;
  return MyReportsModel::make({account_, environment.service, sender_,
                               ReportDraftStore(environment.dataFolder, environment.identifiers.userID, environment.log),
                               nullptr, environment.log,
                               [weak = app_](const TallowmereEvent& event) {
                                 if (auto held = weak.lock()) held->environment().record(event);
                               },
                               environment.appInfo, &mainQueue_, [queue](std::function<void()> work) {
                                 if (auto held = queue.lock()) held->async(std::move(work));
                               }});
}

}  // namespace tallowmere::app
