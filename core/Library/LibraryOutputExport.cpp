// Exporting the open record on its own: as one Markdown or PDF file, or as a folder with its
// recording files and images. The file is written on the main thread; a folder, whose recordings
// can be large, is copied on a thread of its own.
#include <atomic>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Export/ExportLibrary.hpp"
#include "core/Export/ExportSeconds.hpp"
#include "core/Export/ExportUsageEvents.hpp"
#include "core/Export/FolderHold.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/TranscriptOutput/TranscriptExporter.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

LibraryOutput::LibraryOutput(LibraryModel& model, LibraryPartHost& host)
    : LibraryPart(model, host), merging{model.changeNotifier()}, mergeRefused{model.changeNotifier()} {}

// What the main thread keeps of a running folder export: the way to ask it to stop.
struct LibraryOutput::FolderExportTask {
  std::atomic<bool> cancelled = false;
};

namespace {

using marlowgate::LogValue;
using FolderFailure = TranscriptExporter::FolderFailure;

LogValue formatValue(ExportFormat format) {
  return LogValue::token(format == ExportFormat::pdf ? marlowgate::LogToken("pdf") : marlowgate::LogToken("markdown"));
}

}  // namespace

ExportAvailability LibraryOutput::exportAvailability() const {
  if (model_.openRecord().selectsSeveral() || !model_.open()) return ExportAvailability::selection;
  const auto& body = model_.open()->body;
  // A record in which no speech was found still exports: its document says so.
  if (body.as<OpenRecord::Body::Lines>() || body.as<OpenRecord::Body::NoSpeech>()) return ExportAvailability::available;
  return ExportAvailability::noTranscript;
}

void LibraryOutput::requestExport() {
  if (exportAvailability() == ExportAvailability::available) exportRequested.notify();
}

ExportFormat LibraryOutput::exportFormat() const { return host_.settings().library().exportFormat(); }

void LibraryOutput::setExportFormat(ExportFormat format) { host_.settings().library().setExportFormat(format); }

bool LibraryOutput::exportIncludesRecording() const { return host_.settings().library().exportIncludesRecording(); }

void LibraryOutput::setExportIncludesRecording(bool include) {
  host_.settings().library().setExportIncludesRecording(include);
}

std::optional<std::string> LibraryOutput::suggestedExportName(ExportFormat format) const {
  if (!model_.open()) return std::nullopt;
  return TranscriptExporter::suggestedName(model_.open()->startedAt, model_.open()->title, format);
}

std::optional<std::string> LibraryOutput::suggestedExportFolderName() const {
  if (!model_.open()) return std::nullopt;
  return TranscriptFile::base(model_.open()->startedAt, model_.open()->title);
}

LibraryOutput::ExportRecording LibraryOutput::exportRecording() {
  if (!model_.open()) return {};
  const Path folder = model_.open()->folder;
  std::optional<FolderHold> ownHold;
  if (!model_.openRecord().hold) ownHold.emplace(model_.app().holdAccess(folder));
  ExportRecording recording;
  recording.files = TranscriptExporter::recordingFiles(folder);
  // Images travel with the recording only: a folder without recording files adds nothing.
  if (recording.files.empty()) return {};
  const std::vector<Path> images = TranscriptExporter::imageFiles(folder);
  recording.images = std::int64_t(images.size());
  recording.bytes = TranscriptExporter::bytes(recording.files) + TranscriptExporter::bytes(images);
  return recording;
}

bool LibraryOutput::exportFile(ExportFormat format, PageSize page, const Path& to) {
  if (exportAvailability() != ExportAvailability::available || !model_.open()) return false;
  const AppEnvironment& env = model_.app().environment();
  env.log->info(LogCategories::transcript, "export.started", {{"format", formatValue(format)}});
  const Timestamp started = host_.now();
  std::optional<FolderHold> ownHold;
  if (!model_.openRecord().hold) ownHold.emplace(model_.app().holdAccess(model_.open()->folder));
  // Without a record store there is no transcript store to read the record through.
  const std::shared_ptr<ExportLibrary> library = model_.app().exportLibrary();
  const bool written =
      library && TranscriptExporter::exportRecord(model_.open()->folder, env.settings.transcription().userName(),
                                                  format, page, to, library->transcripts());
  if (written)
    exportSucceeded(format, false, started, to);
  else
    exportFailed();
  return written;
}

void LibraryOutput::exportFolder(ExportFormat format, PageSize page, const Path& to,
                                 std::function<void(FolderExportOutcome)> done) {
  if (exportAvailability() != ExportAvailability::available || !model_.open()) return done(FolderExportOutcome::failed);
  const AppEnvironment& env = model_.app().environment();
  env.log->info(LogCategories::transcript, "export.started", {{"format", formatValue(format)}});
  const Timestamp started = host_.now();
  const Path record = model_.open()->folder;
  // The copy outlives the window's hold when another record opens meanwhile, so it always holds the
  // folder itself; given back on the main thread once the outcome is told, whatever it is.
  auto ownHold = std::make_shared<FolderHold>(model_.app().holdAccess(record));
  auto task = std::make_shared<FolderExportTask>();
  folderExport_ = task;

  std::thread([task, library = model_.app().exportLibrary(), disk = env.files.disk, record,
               userName = env.settings.transcription().userName(), format, page, to,
               token = ExportActivity::Token(exports), &main = model_.app().mainQueue(), weak = model_.weak_from_this(),
               started, ownHold = std::move(ownHold), done = std::move(done)]() mutable {
    std::optional<FolderFailure> failure;
    if (!library) {
      failure = FolderFailure::unreadable;
    } else {
      const auto freeBytes = [disk](const Path& folder) {
        return disk ? disk->freeBytes(folder) : std::optional<std::int64_t>();
      };
      const auto isCancelled = [task] { return task->cancelled.load(); };
      auto exported = TranscriptExporter::exportFolder(record, userName, format, page, to, freeBytes, isCancelled,
                                                       library->transcripts());
      if (!exported) failure = exported.error();
    }
    { auto finished = std::move(token); }  // the record's files are let go before anyone hears of it
    // The library keeps the application model, which may not end on this thread: it goes back
    // to the main thread with the outcome.
    main.post([task, weak, failure, format, started, to, library = std::move(library), ownHold = std::move(ownHold),
               done = std::move(done)]() mutable {
      library.reset();
      FolderExportOutcome outcome = FolderExportOutcome::written;
      if (auto model = weak.lock()) {
        if (model->output().folderExport_ == task) model->output().folderExport_.reset();
        if (!failure)
          model->output().exportSucceeded(format, true, started, to);
        else if (*failure != FolderFailure::cancelled)
          model->output().exportFailed();
      }
      ownHold.reset();
      if (failure == FolderFailure::cancelled)
        outcome = FolderExportOutcome::cancelled;
      else if (failure == FolderFailure::notEnoughSpace)
        outcome = FolderExportOutcome::notEnoughSpace;
      else if (failure)
        outcome = FolderExportOutcome::failed;
      done(outcome);
    });
  }).detach();
}

void LibraryOutput::cancelFolderExport() {
  if (folderExport_) folderExport_->cancelled = true;
}

void LibraryOutput::exportSucceeded(ExportFormat format, bool withRecording, const Timestamp& started, const Path& to) {
  const AppEnvironment& env = model_.app().environment();
  env.log->info(LogCategories::transcript, "export.completed",
                {{"format", formatValue(format)}, {"seconds", LogValue::count(exportSeconds(started, host_.now()))}});
  env.recordExportCompleted(format, withRecording);
  model_.app().countExportWritten(withRecording);
  model_.show(LibraryMessage{LibraryMessage::Exported{to}});
}

void LibraryOutput::exportFailed() {
  const AppEnvironment& env = model_.app().environment();
  env.log->error(LogCategories::transcript, ErrorCode::exportWriteFailed);
  env.record(LibraryUsageEvents::errorShown(ErrorCode::exportWriteFailed));
  env.record(ExportUsageEvents::exportStopped(WholeExportStop::failed, 0));
  model_.app().countExportFailed();
}

}  // namespace tallowmere
