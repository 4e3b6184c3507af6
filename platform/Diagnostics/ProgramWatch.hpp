#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/UUID.hpp"
#include "core/Diagnostics/CrashReportStripper.hpp"
#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"
#include "core/Environment/AppEnvironment.hpp"

namespace base {
class SerialQueue;
}

namespace tallowmere {
class CrashReportSending;
class CrashReportStore;
class MainThreadWatch;
}  // namespace tallowmere

namespace tallowmere::platform {

class EventLoopWatch;
class HangSampler;

// The program's watch over its own crashes, hangs and stalls, made once at launch on the main
// thread, as soon as the data folder is known and before the model is built:
// - the crash handler is installed (its capture for this run opened in "crash-pending/") and
//   allowed while the person allows crash reporting or has not answered yet; the main thread is
//   watched for hangs;
// - on the queue "app.tallowmere.crash-reports", what earlier runs left in "crash-pending/" is
//   collected into the report store ("crash-reports/"), or deleted unread once consent is refused;
// - the main-thread watch follows the event loop: stalls are counted and logged, a stall of two
//   seconds or more becomes a stall report (made on that queue, not on the main thread), and a
//   hang is sampled from its second second on;
// - the sender is told of every report added; without one it is the inert one, and the program
//   gives one that forwards to the application model's sender once that is made.
class ProgramWatch {
 public:
  struct Setup {
    // Its data folder, identifiers, build, log, settings, machine facts and consent ledger.
    AppEnvironment environment;
    // The running program's file: its name is one of the program's own in a report's frames.
    std::filesystem::path executable;
    // Absent: the inert one.
    std::shared_ptr<CrashReportSending> sender;
  };

  explicit ProgramWatch(Setup setup);
  ~ProgramWatch();
  ProgramWatch(const ProgramWatch&) = delete;
  ProgramWatch& operator=(const ProgramWatch&) = delete;

  // After the person changed the crash-reporting answer.
  void consentChanged();
  // At a clean exit: this run's capture is deleted, nothing is left to report.
  void finish();

  // Where the reports wait to be sent; the sender reads and empties it.
  const std::shared_ptr<CrashReportStore>& store() const { return store_; }

  // What the diagnostics file tells of stalls and reports; from any thread.
  void describe(DiagnosticsBuilder::State& state) const;

  // Whether crash reports may be caught and kept now (allowed, or not answered yet); from any thread.
  static bool allowed(const AppEnvironment& environment);

 private:
  Setup setup_;
  std::shared_ptr<CrashReportStore> store_;
  std::shared_ptr<base::SerialQueue> work_;
  std::shared_ptr<MainThreadWatch> watch_;
  std::unique_ptr<HangSampler> sampler_;
  std::unique_ptr<EventLoopWatch> loop_;
};

}  // namespace tallowmere::platform
