// Running a whole-library export: the checks, every record in turn, and the manifest last.
#include <system_error>
#include <thread>

#include "core/Capture/DiskSpace.hpp"
#include "core/Export/WholeExport.hpp"
#include "core/TranscriptOutput/TranscriptExporter.hpp"

namespace tallowmere {

namespace fs = std::filesystem;

namespace {

// A line for a record the run did not write: the record's own facts, nothing written.
ExportManifest::Record unwritten(const WholeExport::Entry& entry, ExportManifest::State state,
                                 std::optional<ExportManifest::LeftOutReason> leftOut) {
  ExportManifest::Record line;
  line.id = entry.row.id;
  line.title = entry.row.title;
  line.startedAt = entry.row.startedAt;
  line.length = marlowgate::Seconds(entry.row.length);
  line.state = state;
  line.audioAvailable = entry.row.audioAvailable;
  line.leftOutReason = leftOut;
  line.updatedAt = entry.row.updatedAt;
  return line;
}

ExportManifest::Record missing(const WholeExport::Entry& entry) {
  return unwritten(entry, ExportManifest::State::missing, ExportManifest::LeftOutReason::missing);
}

// The folder whose volume the export will fill: the target, or the nearest folder above it that exists.
fs::path spaceProbe(const fs::path& into) {
  // For `/a/b/c` with only `/a` there, the loop steps from `c` to `b` and ends at `/a`. The
  // comparison with `parent_path()` ends it at the root, whose parent is itself. `symlink_status`
  // does not follow links, and an error other than not found also ends the walk where it stands.
  std::error_code error;
  fs::path probe = into;
  while (fs::symlink_status(probe, error).type() == fs::file_type::not_found && probe.has_parent_path() &&
         probe.parent_path() != probe)
    probe = probe.parent_path();
  return probe;
}

}  // namespace

WholeExportOutcome WholeExport::run(const Path& into, bool includeRecordings, RecordingFetch* fetch, const Began& began,
                                    std::optional<std::chrono::milliseconds> pauseBeforeEach,
                                    const Progress& progress) {
  using Outcome = WholeExportOutcome;
  // Both refusals come before `began` and before the folder is made, so a refused run has created
  // nothing.
  if (!isEmptyOrNew(into)) return Outcome{Outcome::FolderNotEmpty{}};

  const marlowgate::Timestamp exportedAt = stamp();
  const WholeExportPlan planned = plan();
  const std::int64_t needed = planned.neededBytes(includeRecordings);
  // An unknown free space, or no disk to ask, lets the run go on. Exactly enough room passes too,
  // since the test is `*free < needed`.
  if (std::optional<std::int64_t> free = disk_ ? disk_->freeBytes(spaceProbe(into)) : std::nullopt;
      free && *free < needed)
    return Outcome{Outcome::NotEnoughSpace{needed, planned.transcriptBytes}};

  const std::vector<Entry> all = entries();
  std::int64_t total = 0;
  // Left-out entries get a manifest line but do not count towards the total: five entries with two
  // left out give 3.
  for (const Entry& entry : all) total += entry.leftOut ? 0 : 1;

  ExportManifest manifest;
  manifest.exportedAt = exportedAt;
  manifest.appVersion = settings_.appVersion;
  manifest.recordsTotal = total;
  manifest.recordingsIncluded = includeRecordings;

  began(total);
  std::error_code made;
  fs::create_directories(into, made);
  if (made) {
    // Without the folder there is nowhere to put a manifest, so this stop is told by the outcome
    // alone.
    const WholeExportStop reason =
        TranscriptExporter::isOutOfSpace(made) ? WholeExportStop::notEnoughSpace : WholeExportStop::failed;
    return Outcome{Outcome::Stopped{reason, 0, total, 0}};
  }

  std::int64_t written = 0;
  std::int64_t notDownloaded = 0;
  std::optional<WholeExportStop> stop;
  std::set<std::string> names;
  // Captures by reference, so each call reports the counts as they stand at that moment.
  const auto tell = [&] { progress(WholeExportProgress{written, total, std::nullopt}); };
  tell();

  for (const Entry& entry : all) {
    // After a stop the loop goes on without writing, so that the manifest still lists the
    // remaining records.
    if (entry.leftOut || stop) {
      manifest.records.push_back(unwritten(entry, entry.state, entry.leftOut));
      continue;
    }
    // The pause comes before the cancel check, so a cancellation during it is seen before the
    // record is begun.
    if (pauseBeforeEach) std::this_thread::sleep_for(*pauseBeforeEach);
    if (isCancelled()) {
      stop = WholeExportStop::cancelled;
      manifest.records.push_back(unwritten(entry, entry.state, std::nullopt));
      continue;
    }
    if (isGone(entry)) {
      total -= 1;
      manifest.records.push_back(missing(entry));
      tell();
      continue;
    }
    const std::int64_t doneBefore = written;
    const std::int64_t totalBefore = total;
    auto result = write(entry, into, includeRecordings, fetch, names,
                        [&progress, doneBefore, totalBefore](const std::optional<WholeExportProgress::Downloading>& d) {
                          progress(WholeExportProgress{doneBefore, totalBefore, d});
                        });
    // Asked before the result is looked at: a record that vanished meanwhile lowers the total even
    // if its write failed, and does not stop the run. With 2 written of 5, the next report is 2 of
    // 4.
    if (isGone(entry)) {
      // It vanished while being written: what was written for it goes again.
      if (result && result->record.folder) {
        std::error_code ignored;
        fs::remove_all(into / *result->record.folder, ignored);
      }
      total -= 1;
      manifest.records.push_back(missing(entry));
      tell();
      continue;
    }
    if (result) {
      manifest.records.push_back(std::move(result->record));
      written += 1;
      manifest.recordsWritten = written;
      if (result->lacking) notDownloaded += 1;
    } else {
      stop = result.error();
      manifest.records.push_back(unwritten(entry, entry.state, std::nullopt));
    }
    tell();
  }

  // Set again because the total may have shrunk since the manifest was begun.
  manifest.recordsTotal = total;
  if (stop) manifest.stopped = ExportManifest::Stopped{std::string(base::toText(*stop)), stamp(), written};
  std::optional<std::string> bytes = manifest.data(settings_.userID);
  const bool manifestWritten =
      bytes && TranscriptExporter::write(base::bytesOf(*bytes), into / ExportManifest::fileName).has_value();
  // A stop keeps its own reason even if the manifest could not be written either.
  if (stop) return Outcome{Outcome::Stopped{*stop, written, total, notDownloaded}};
  if (!manifestWritten) return Outcome{Outcome::Stopped{WholeExportStop::failed, written, total, notDownloaded}};
  return Outcome{Outcome::Finished{written, notDownloaded}};
}

}  // namespace tallowmere
