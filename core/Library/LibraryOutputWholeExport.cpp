// Starting, cancelling and reporting an export of the whole library.
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Export/ExportLibrary.hpp"
#include "core/Export/ExportSeconds.hpp"
#include "core/Export/ExportUsageEvents.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Export/WholeExport.hpp"
#include "core/Formatting/FixedDigits.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using marlowgate::LogValue;
using Outcome = WholeExportOutcome;

// Both the start line and the closing log lines take their format value from here, so the two ends
// of one export can be matched in the log.
marlowgate::LogToken scopeToken(bool includeRecordings) {
  return includeRecordings ? marlowgate::LogToken("everything") : marlowgate::LogToken("everything_transcripts_only");
}

// `failed` leaves the switch to share the last return, which also answers for a value outside the
// enum. With no `default`, a compiler's switch warnings can still point out an enumerator added
// later.
marlowgate::LogToken reasonToken(WholeExportStop reason) {
  switch (reason) {
    case WholeExportStop::cancelled:
      return "cancelled";
    case WholeExportStop::notEnoughSpace:
      return "not_enough_space";
    case WholeExportStop::failed:
      break;
  }
  return "failed";
}

// The path made absolute and with links and ".." resolved as far as it exists, for comparing.
std::filesystem::path comparable(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  // When the file system can't resolve the path, only its text is tidied: "a/../b" becomes "b",
  // but links stay unresolved and a relative path stays relative.
  return error ? path.lexically_normal() : resolved;
}

// Compares whole components rather than characters: "/data/rec2" is not below "/data/rec", because
// "rec2" differs from "rec", while "/data/rec/x" is. Both paths should have come through
// `comparable`, since a link or ".." left in either would be compared as it is spelled.
bool isAtOrBelow(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

// Null when the application gives no export library, so callers have to check. The settings are
// read here, on the caller's thread, and the time callback holds the clock by shared pointer, so
// the export can run on another thread without reading either through the model.
std::shared_ptr<WholeExport> LibraryOutput::makeWholeExport() {
  std::shared_ptr<ExportLibrary> library = model_.app().exportLibrary();
  if (!library) return nullptr;
  const AppEnvironment& env = model_.app().environment();
  WholeExport::Settings settings{env.settings.transcription().userName(), env.identifiers.userID, env.appInfo.version,
                                 env.dataFolder / DownloadedRecordings::folderName};
  std::shared_ptr<SessionClock> clock = env.clock;
  return std::make_shared<WholeExport>(std::move(library), std::move(settings), env.files.disk,
                                       [clock] { return clock->wallTime(); });
}

// `done` gets a default plan before this returns when no export can be made; otherwise it is
// called later, on the main queue.
void LibraryOutput::planWholeExport(std::function<void(WholeExportPlan)> done) {
  std::shared_ptr<WholeExport> exporting = makeWholeExport();
  if (!exporting) return done(WholeExportPlan{});
  base::MainQueue& main = model_.app().mainQueue();
  // The plan reads the sizes of every record's files: not on the main thread.
  std::thread([exporting, &main, done = std::move(done)]() mutable {
    WholeExportPlan plan = exporting->plan();
    // The export keeps the application model: it goes back to the main thread with the plan.
    main.post([plan, exporting = std::move(exporting), done = std::move(done)]() mutable {
      // The thread's hold was moved into this task, not copied, so no reference stays behind on
      // the worker. It is dropped before `done` runs.
      exporting.reset();
      done(plan);
    });
  }).detach();
}

bool LibraryOutput::wholeExportIncludesRecordings() const {
  return host_.settings().library().wholeExportIncludesRecordings();
}

void LibraryOutput::setWholeExportIncludesRecordings(bool include) {
  host_.settings().library().setWholeExportIncludesRecordings(include);
}

// The name holds the local date and no time, so two calls on one day suggest the same name.
std::string LibraryOutput::suggestedWholeExportFolderName() const {
  const marlowgate::LocalDateTime today = host_.now().local();
  return "Tallowmere export " + FixedDigits::dashedDate(today);
}

// The application's data folder counts as well as the recordings folders. The path need not exist
// yet: its existing part is resolved, links included, before the comparison.
bool LibraryOutput::isInsideRecordings(const Path& path) const {
  std::vector<Path> roots = model_.app().recordingsFolders();
  roots.push_back(model_.app().environment().dataFolder);
  const Path candidate = comparable(path);
  for (const Path& root : roots)
    if (isAtOrBelow(candidate, comparable(root))) return true;
  return false;
}

// Nothing returned means the folder may be used. Location is checked first, so even an empty
// folder is refused when it lies inside a recordings folder.
std::optional<LibraryOutput::WholeExportRefusal> LibraryOutput::wholeExportRefusal(const Path& folder) const {
  if (isInsideRecordings(folder)) return WholeExportRefusal::recordingsFolder;
  if (WholeExport::isEmptyOrNew(folder)) return std::nullopt;
  return WholeExportRefusal::notEmpty;
}

void LibraryOutput::runWholeExport(const Path& into, bool includeRecordings,
                                   std::optional<std::chrono::milliseconds> pauseBeforeEach,
                                   WholeExport::Progress progress, std::function<void(WholeExportOutcome)> done) {
  std::shared_ptr<WholeExport> exporting = makeWholeExport();
  // Ends within the call: no thread starts, and nothing is logged or counted, because
  // `reportWholeExport` is not reached.
  if (!exporting) return done(Outcome{Outcome::Stopped{WholeExportStop::failed, 0, 0, 0}});
  const Timestamp started = host_.now();
  std::shared_ptr<RecordingFetch> fetch = includeRecordings ? model_.app().recordingFetch() : nullptr;
  {
    // Stored before the thread starts, so `cancelWholeExport` can find the export from its first
    // moment.
    std::lock_guard lock(wholeExportLock_);
    wholeExport_ = exporting;
  }
  std::shared_ptr<marlowgate::Log> log = model_.app().environment().log;
  // Held weakly so that a long export does not keep the model alive. If the model is gone at the
  // end, the report is skipped but `done` is still called.
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  base::MainQueue& main = model_.app().mainQueue();
  // The activity token is made in the capture list, thus on the calling thread before the worker
  // exists: there is no gap in which the export is under way but not marked.
  std::thread([exporting, fetch, into, includeRecordings, pauseBeforeEach, log, weak, &main, started,
               token = ExportActivity::Token(exports), progress = std::move(progress),
               done = std::move(done)]() mutable {
    const auto began = [log, includeRecordings](std::int64_t records) {
      log->info(LogCategories::transcript, "export.started",
                {{"format", LogValue::token(scopeToken(includeRecordings))}, {"records", LogValue::count(records)}});
    };
    Outcome outcome = exporting->run(into, includeRecordings, fetch.get(), began, pauseBeforeEach, progress);
    { auto finished = std::move(token); }  // the files are done with before the main thread hears of it
    // The export and the fetch go back to the main thread with the outcome: they keep the
    // application model, which may not end on this thread, nor outlive the outcome's report.
    main.post([weak, outcome, includeRecordings, started, exporting = std::move(exporting), fetch = std::move(fetch),
               done = std::move(done)]() mutable {
      if (auto model = weak.lock()) {
        model->output().reportWholeExport(outcome, includeRecordings, started);
        // Declared after `model`, so the lock is released before that hold on the mutex's owner.
        // `exporting` still holds the export here, so emptying the box does not destroy it under
        // the lock.
        std::lock_guard lock(model->output().wholeExportLock_);
        model->output().wholeExport_.reset();
      }
      exporting.reset();
      fetch.reset();
      done(outcome);
    });
  }).detach();
}

// Does nothing when no export is stored. The copied pointer keeps the export alive even if the box
// is emptied meanwhile. This does not wait: the outcome still arrives through `done`.
void LibraryOutput::cancelWholeExport() {
  std::shared_ptr<WholeExport> running;
  {
    std::lock_guard lock(wholeExportLock_);
    running = wholeExport_;
  }
  // The box's lock is given back before the export's own flag is set.
  if (running) running->cancel();
}

// Runs on the main queue, before `done` hears of the outcome. The last branch takes whatever the
// three tests above it leave.
void LibraryOutput::reportWholeExport(const WholeExportOutcome& outcome, bool includeRecordings,
                                      const Timestamp& started) {
  const AppEnvironment& env = model_.app().environment();
  const LogValue format = LogValue::token(scopeToken(includeRecordings));
  if (const auto* finished = std::get_if<Outcome::Finished>(&outcome.value)) {
    env.log->info(LogCategories::transcript, "export.completed",
                  {{"format", format},
                   {"seconds", LogValue::count(exportSeconds(started, host_.now()))},
                   {"records", LogValue::count(finished->written)}});
    env.recordWholeExportCompleted(includeRecordings);
    model_.app().countWholeExport(finished->written, false);
  } else if (const auto* stopped = std::get_if<Outcome::Stopped>(&outcome.value)) {
    env.log->info(LogCategories::transcript, "export.stopped",
                  {{"format", format},
                   {"reason", LogValue::token(reasonToken(stopped->reason))},
                   {"records", LogValue::count(stopped->written)}});
    // Cancelling is not an error. Cancelled after 12 records, an export logs "export.stopped" with
    // 12 and is recorded and counted as stopped with 12, but no error is logged or recorded as
    // shown.
    if (stopped->reason != WholeExportStop::cancelled) {
      env.log->error(LogCategories::transcript, ErrorCode::exportWriteFailed);
      env.record(LibraryUsageEvents::errorShown(ErrorCode::exportWriteFailed));
    }
    env.record(ExportUsageEvents::exportStopped(stopped->reason, stopped->written));
    model_.app().countWholeExport(stopped->written, true);
  } else if (std::holds_alternative<Outcome::NotEnoughSpace>(outcome.value)) {
    env.log->error(LogCategories::transcript, ErrorCode::exportNotEnoughSpace);
    env.record(LibraryUsageEvents::errorShown(ErrorCode::exportNotEnoughSpace));
    env.record(ExportUsageEvents::exportStopped(WholeExportStop::notEnoughSpace, 0));
    // No record count is passed here, unlike a stop partway, which passes the number written.
    model_.app().countWholeExport(std::nullopt, true);
  } else {
    // A refused folder is only an error shown: no stop is recorded and the export is not counted.
    env.log->error(LogCategories::transcript, ErrorCode::exportFolderNotEmpty);
    env.record(LibraryUsageEvents::errorShown(ErrorCode::exportFolderNotEmpty));
  }
}

}  // namespace tallowmere
