#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Listeners.hpp"
#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Export/ExportActivity.hpp"
#include "core/Export/ExportAvailability.hpp"
#include "core/Library/LibraryPart.hpp"
#include "core/Library/MergeProgress.hpp"
#include "core/Library/MergeQuestion.hpp"
#include "core/Library/PendingMerge.hpp"
#include "core/Merge/MergeRefusal.hpp"
#include "core/Recordings/FolderAccessHold.hpp"
#include "core/Settings/ExportFormat.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

using marlowgate::Timestamp;

class LibraryModel;
class WholeExport;
struct PageSize;
struct RecordRow;
struct TranscriptCopy;
struct TranscriptInput;
struct WholeExportOutcome;
struct WholeExportPlan;
struct WholeExportProgress;

// What the library makes of its records: the open record exported as a file or a folder, its
// transcript copied, records merged into one, and the whole library exported into a folder.
// Reached through `LibraryModel::output()`; main thread only, except where a function says
// otherwise.
class LibraryOutput : public LibraryPart {
  // What tests read of it (core/Library/tests/LibraryProbes.hpp).
  friend class LibraryOutputProbe;

 public:
  using Path = std::filesystem::path;

  LibraryOutput(LibraryModel& model, LibraryPartHost& host);

  // ---- exporting the open record (LibraryOutputExport.cpp)
  enum class FolderExportOutcome { written, failed, notEnoughSpace, cancelled };
  // What a folder export adds to the transcript: the recording files, and the images and bytes
  // that come with them (nothing at all without recording files).
  struct ExportRecording {
    std::vector<Path> files;
    std::int64_t images = 0;
    std::int64_t bytes = 0;
    bool operator==(const ExportRecording&) const = default;
  };
  ExportAvailability exportAvailability() const;
  // Opens the export sheet (`exportRequested`) only when the open record can be exported.
  void requestExport();
  // The settings "exportFormat" (Markdown unless exactly "pdf") and "exportIncludesRecording".
  ExportFormat exportFormat() const;
  void setExportFormat(ExportFormat format);
  bool exportIncludesRecording() const;
  void setExportIncludesRecording(bool include);
  // The open record's base name with " - transcript.md" or ".pdf"; none without an open record.
  std::optional<std::string> suggestedExportName(ExportFormat format) const;
  std::optional<std::string> suggestedExportFolderName() const;
  // Nothing is exported into the data folder or a folder of recordings, nor anywhere inside one.
  bool refusesExport(const Path& into) const { return isInsideRecordings(into); }
  // Sizes only; reads no file's contents.
  ExportRecording exportRecording();
  // Writes the open record's transcript to the file `to`, replacing it, on the main thread; true
  // when written. Logs, counts and records the outcome.
  bool exportFile(ExportFormat format, PageSize page, const Path& to);
  // Exports the open record as the folder `to` (transcript, recording files, images) on a thread
  // of its own; `done` gets the outcome on the main thread after it was logged and counted.
  void exportFolder(ExportFormat format, PageSize page, const Path& to, std::function<void(FolderExportOutcome)> done);
  // Asks the running folder export, if any, to stop; it then ends `cancelled` unless it had finished.
  void cancelFolderExport();

  // ---- copying the open record's transcript (LibraryOutputTranscriptCopy.cpp)
  // A transcript is shown (not only "no speech") and is not being transcribed.
  bool canCopyTranscript() const;
  // The whole transcript, or the selected turns only; none when there is nothing to copy.
  std::optional<TranscriptCopy> transcriptCopy(bool selectedOnly) const;
  // The usage event of a whole copy, counting the turn lines shown.
  void recordTranscriptCopied();

  // ---- merging records (LibraryOutputMerge.cpp)
  // Why the listed records among `ids` cannot be merged now; none when they can (never `NoRoom`,
  // which only starting a merge finds).
  std::optional<MergeRefusal> mergeRefusal(const std::set<base::UUID>& ids) const;
  std::optional<MergeQuestion> mergeQuestion(const std::set<base::UUID>& ids) const;
  // The merge under way while its row is the only selection.
  std::optional<MergeProgress> mergeShown() const;
  // Starts merging the listed records among `ids` into one new record, in a task of its own; a
  // failure can be made to happen at `failing`.
  void mergeRecords(const std::set<base::UUID>& ids, std::optional<MergeStep> failing = std::nullopt);
  // Makes every pending merge final: the sources still aside go to the Trash and undo goes.
  void endMerges();
  // The merge that made a record just deleted becomes final: its sources were set aside for its
  // undo alone.
  void endMergeOf(const base::UUID& mergedID);

  // ---- exporting the whole library (LibraryOutputWholeExport.cpp)
  enum class WholeExportRefusal { recordingsFolder, notEmpty };
  // A new export of the library as it is now; none without a record store.
  std::shared_ptr<WholeExport> makeWholeExport();
  // Works the plan out on a thread of its own and hands it to `done` on the main thread; zeros
  // without a record store.
  void planWholeExport(std::function<void(WholeExportPlan)> done);
  bool wholeExportIncludesRecordings() const;
  void setWholeExportIncludesRecordings(bool include);
  // "Tallowmere export " and today's date.
  std::string suggestedWholeExportFolderName() const;
  // Why that folder cannot receive the export: it is or lies in a folder of recordings (or the
  // program's data folder), or it holds something; none when it can.
  std::optional<WholeExportRefusal> wholeExportRefusal(const Path& folder) const;
  // Runs the export on a thread of its own and reports it (log lines, usage events, counters);
  // `progress` is called from that thread (and a downloader's), so whoever shows it moves to the
  // main thread; `done` is called on the main thread with the outcome.
  void runWholeExport(const Path& into, bool includeRecordings,
                      std::optional<std::chrono::milliseconds> pauseBeforeEach,
                      std::function<void(const WholeExportProgress&)> progress,
                      std::function<void(WholeExportOutcome)> done);
  // Asks the running export, if any, to stop before its next record. Any thread.
  void cancelWholeExport();
  // Whether a path is, or lies in, the data folder or a folder of recordings.
  bool isInsideRecordings(const Path& path) const;

  // ---- fields
  // The merge under way, its sources' folder holds, why the last start was refused, and the
  // merges that can still be undone, oldest first.
  base::Observed<std::optional<MergeProgress>> merging;
  std::vector<FolderAccessHold> mergeHolds;
  base::Observed<std::optional<MergeRefusal>> mergeRefused;
  std::vector<PendingMerge> pendingMerges;
  // Asks an open window to show the export sheet.
  base::Listeners<> exportRequested;
  // Tells whether an export is copying record files (a video removal waits for it). The counters
  // of exports are the application's (`LibraryDiagnostics::countExportWritten` and the like).
  std::shared_ptr<ExportActivity> exports = std::make_shared<ExportActivity>();

 private:
  struct FolderExportTask;
  void reportWholeExport(const WholeExportOutcome& outcome, bool includeRecordings, const Timestamp& started);
  void exportSucceeded(ExportFormat format, bool withRecording, const Timestamp& started, const Path& to);
  void exportFailed();
  std::optional<TranscriptInput> copyInput() const;
  std::optional<MergeRefusal> untranscribedRefusal(const std::vector<RecordRow>& rows) const;
  void mergeBuilt(MergeOutcome outcome, const std::vector<base::UUID>& sourceIDs, const base::UUID& mergeID,
                  const base::UUID& mergedID, std::optional<MergeStep> failing);
  void mergeEnded(MergeFailure cause, const std::vector<base::UUID>& sourceIDs, const base::UUID& mergedID);
  void registerMergeUndo(const base::UUID& mergeID);
  void endMerge(const PendingMerge& merge);
  void undoMerge(const base::UUID& mergeID);
  // Tells the program which records a merge under way or pending holds out of sync.
  void holdFromSync();

  // The whole export now running, so that a cancel from any thread reaches it.
  std::mutex wholeExportLock_;
  std::shared_ptr<WholeExport> wholeExport_;
  // The folder export of the open record now running; none when none runs.
  std::shared_ptr<FolderExportTask> folderExport_;
};

}  // namespace tallowmere
