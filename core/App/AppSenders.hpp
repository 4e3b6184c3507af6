#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/ChangeNotifier.hpp"
#include "core/App/DiagnosticsSources.hpp"
#include "core/App/SignedInSenders.hpp"
#include "core/Diagnostics/CrashReportStripper.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

namespace base {
class Clock;
class MainQueue;
class SerialQueue;
}  // namespace base

namespace tallowmere {

class AccountModel;
class AppModel;
class CrashReportSender;
class CrashReportStore;
class EventsSenderLink;
class ForwardingCrashReportSending;
class MainTimers;
class MyReportsModel;
class NetworkPathMonitor;
class ReportDraftModel;
class ReportImageCoder;
class ReportSender;
class ReportsAccount;
class ReportsWatch;
struct AppEnvironment;
struct DiagnosticsFile;

// What the program sends on its own, in the background: usage events, problem reports and the
// watch for their replies, crash, hang and stall reports, and the diagnostics file that reports
// carry or the person saves. One part of the application model (`AppModel::senders`), made with
// it and living as long; main thread only, except where a member says otherwise. Its callbacks
// hold the model weakly and do nothing once it is gone or quitting.
class AppSenders {
  // What tests read of it (core/App/tests/AppProbes.hpp).
  friend class AppSendersProbe;

 public:
  // What the model's owner may give in place of the senders' own (see `AppModel::Components`).
  struct Given {
    std::shared_ptr<EventsSenderLink> eventsSender;
    std::shared_ptr<ReportImageCoder> reportImages;
    std::shared_ptr<NetworkPathMonitor> networkPath;
    std::shared_ptr<CrashReportStore> crashReportStore;
    std::shared_ptr<ForwardingCrashReportSending> crashReportsThrough;
  };
  // What the model has made by the time the senders are made.
  struct Made {
    std::weak_ptr<AppModel> model;
    std::shared_ptr<AccountModel> account;
    SignedInSenders signedIn;
    std::shared_ptr<MainTimers> timers;
    std::shared_ptr<const base::Clock> clock;
  };

  AppSenders(const AppEnvironment& environment, base::MainQueue& mainQueue, Given given);
  ~AppSenders();
  AppSenders(const AppSenders&) = delete;
  AppSenders& operator=(const AppSenders&) = delete;

  // ---- the model's own steps (AppSenders.cpp)
  // Makes the report parts and the watch, the events sender unless given, and the crash-report
  // sender when a report store and a network path were given.
  void make(Made made);
  // At launch, once a first launch has its consent defaults: the watch's crash reports go from
  // here on. Later in the launch the events sender starts, and then the reports: the waiting ones
  // go, the watch starts and asks.
  void forwardCrashReports();
  void startEventsSender();
  void startReports();
  // At quit, before the account's queue closes: the events sender ends and the watch's crash
  // reports wait in their store again; then (after the configuration stops) the reports watch.
  void endForQuit();
  void stopReportsWatch();
  // At quit and as the model goes: deliveries and makings under way end, nothing more is taken.
  void shutDown();

  // ---- problem reports (AppSendersReports.cpp); main thread
  // A new model for a problem-report window, and for a My Reports window.
  std::shared_ptr<ReportDraftModel> makeReportDraftModel();
  std::shared_ptr<MyReportsModel> makeMyReportsModel();
  // The one sender of problem reports of the run.
  const std::shared_ptr<ReportSender>& reportSender() const { return reportSender_; }
  // The watch for replies to the reports the person sent; started at launch.
  const std::shared_ptr<ReportsWatch>& reportsWatch() const { return reportsWatch_; }
  // The program became the active one: the reports watch asks again (at most once a minute).
  void appBecameActive();
  // Whether transcription is ready now and with which engine, as the setup has it: a spoken
  // description is transcribed the way the person's recordings are. The sender reads it on its
  // own queue.
  void transcriptionSetupChanged(bool ready, TranscriptionEngine engine);

  // ---- the diagnostics file (AppSendersDiagnostics.cpp)
  // Makes the diagnostics file on the queue "app.tallowmere.diagnostics" from what the models
  // hold now; the setup's `makingDiagnostics` is set while any making runs. `done` runs on the
  // main thread with the file and its text, unless the model went first.
  using DiagnosticsMade = std::function<void(const DiagnosticsFile& file, const std::string& text)>;
  void makeDiagnosticsInBackground(DiagnosticsMade done);
  // Writes a diagnostics text whole to the chosen place, from any thread, and says how it went in
  // the log and the usage events. It holds the log and the events, not the model.
  using DiagnosticsSaver = std::function<bool(const std::string& text, const std::filesystem::path& to)>;
  DiagnosticsSaver diagnosticsSaver() const;
  // What the parts outside the model add to the file (the shell sets it once).
  DiagnosticsSources diagnosticsSources;

  // ---- crash reports and usage events (AppSenders.cpp)
  // The facts of the running installation for each crash, hang and stall report made at a moment:
  // fixed when called (install, build, channel, the system text "Linux <name> <version>
  // (<kernel>)", the program's own image names with `executableName`), but for the account,
  // which is read at each call. Safe from any thread.
  using CrashContext = std::function<CrashReportStripper::Context(const marlowgate::Timestamp& occurredAt)>;
  static CrashContext crashContext(const AppEnvironment& environment, const std::string& executableName = {});
  // The system text of crash reports.
  static std::string crashSystemText(const std::string& distribution, const std::string& version,
                                     const std::string& kernel);
  // The sender of usage events: the owner's, the program's, or the inert one.
  const std::shared_ptr<EventsSenderLink>& eventsSender() const { return eventsSender_; }

 private:
  void makeReports();
  void makeReportsWatch();
  void makeEventsSender();
  void makeCrashReportSender();
  // The account turned usage reporting off: the consent model follows on the main thread.
  std::function<void()> accountTurnedUsageOff();
  void sendWaitingOnceTheTermsAreAgreed();
  void termsAnswerMayHaveChanged();

  const AppEnvironment& environment_;
  base::MainQueue& mainQueue_;
  Made made_;
  // First, so that it goes last.
  std::shared_ptr<EventsSenderLink> eventsSender_;
  // Problem reports: the account as the report parts see it, the sender, its worker queue and
  // the pictures' codecs; diagnostics files are made on a queue of their own, one at a time.
  std::shared_ptr<ReportsAccount> reportsAccount_;
  std::shared_ptr<ReportSender> reportSender_;
  std::shared_ptr<base::SerialQueue> reportWork_;
  std::shared_ptr<ReportImageCoder> reportImages_;
  struct ReportReadiness;
  std::shared_ptr<ReportReadiness> reportReadiness_;
  std::shared_ptr<NetworkPathMonitor> networkPath_;
  // Crash reports: the watch's store and its way to the sender, the sender and its drains' queue.
  std::shared_ptr<CrashReportStore> crashReportStore_;
  std::shared_ptr<ForwardingCrashReportSending> crashReportsThrough_;
  std::shared_ptr<CrashReportSender> crashReports_;
  std::shared_ptr<base::SerialQueue> crashWork_;
  std::shared_ptr<ReportsWatch> reportsWatch_;
  base::Observation reportsAccountSeen_;
  std::shared_ptr<base::SerialQueue> diagnosticsWork_;
  int diagnosticsMaking_ = 0;
  bool termsWereAgreed_ = false;
};

}  // namespace tallowmere
