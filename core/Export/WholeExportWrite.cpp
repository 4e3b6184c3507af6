// Writing one record's folder of a whole-library export, and its line of the manifest.
#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/Export/FolderHold.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Export/WholeExport.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/TranscriptOutput/TranscriptExporter.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere {

namespace fs = std::filesystem;

namespace {

bool hasTranscriptFile(ExportManifest::State state) {
  return state == ExportManifest::State::complete || state == ExportManifest::State::heldForNaming;
}

// Does not follow a symbolic link, so a link whose target is gone still counts as something there
// and its name is not reused.
bool existsAt(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

}  // namespace

// Names come in the order of their first turn, and two speakers with the same rendered text give
// one entry. Lines that are no turn, and speakers marked as not participating, are passed over.
std::vector<std::string> WholeExport::people(const TranscriptInput& input) {
  std::vector<std::string> out;
  for (const DisplayLine& line : TranscriptRenderer::lines(input, true, {})) {
    const DisplayLine::Turn* turn = line.turn();
    if (!turn || std::holds_alternative<SpeakerLabel::NotParticipant>(turn->speaker.value)) continue;
    std::string text = TranscriptRenderer::text(turn->speaker);
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
  }
  return out;
}

// The record's base name, then with " (2)", " (3)", ...: the first that no folder of this export
// took (letter case aside, as on the file systems exports often go to) and that nothing in the
// export folder has. The base is made from the title by `TranscriptFile::base`, which leaves no
// separator in it, so the name is always one plain name inside the export folder.
std::string WholeExport::folderName(const RecordRow& row, const Path& into, std::set<std::string>& names) {
  const std::string base = TranscriptFile::base(row.startedAt, row.title);
  // With "Weekly" and "Weekly (2)" taken, the third round returns "Weekly (3)".
  for (std::int64_t counter = 1;; ++counter) {
    std::string candidate = counter == 1 ? base : base + " (" + std::to_string(counter) + ")";
    std::string key = Attendees::key(candidate);
    if (names.contains(key) || existsAt(into / candidate)) continue;
    // The name is reserved before its folder is written, and stays reserved for the run even if
    // that folder is removed again.
    names.insert(std::move(key));
    return candidate;
  }
}

void WholeExport::fetchAway(const Entry& entry, RecordingFetch& fetch, bool& downloaded,
                            const DownloadProgress& progress) {
  // Copies already fetched for this record stay while later ones make room.
  std::set<base::UUID> keep;
  for (const RecordingFileRow& row : library_->recordingFiles(entry.row.id))
    if (row.source == RecordingFileSource::downloaded && row.state == RecordingFileState::downloaded)
      keep.insert(row.id);
  for (const RecordingFileRow& row : awayFiles(entry)) {
    const std::int64_t expected = expectedSize(row);
    const std::string& title = entry.row.title;
    // Reported before the fetch starts, so the file shows at 0 bytes even if no fraction ever
    // arrives.
    progress(WholeExportProgress::Downloading{title, 0, expected, {}});
    RecordingFetchOutcome outcome = fetchWithRetries(
        fetch, row, keep,
        [&progress, title, expected](double fraction) {
          // A fraction that is not finite counts as 0, because `std::clamp` would let NaN through
          // and its conversion to an integer is undefined. For 1000 expected bytes, 0.25 gives 250
          // and 1.2 gives 1000.
          const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
          progress(WholeExportProgress::Downloading{title, std::int64_t(clamped * double(expected)), expected, {}});
        },
        [&progress, title, expected](std::chrono::seconds wait) {
          progress(WholeExportProgress::Downloading{title, 0, expected, wait.count()});
        });
    if (outcome != RecordingFetchOutcome::downloaded) continue;  // written without it
    // Protects this copy while the next file of the same record is fetched.
    keep.insert(row.id);
    downloaded = true;
  }
}

// Asks again after a `failed` outcome, up to `fetchTries` times, with the wait doubling in
// between: w, 2w, 4w. Once a file has used up its tries, `networkDown_` stays set across files and
// records, so later files get one try each until one of them succeeds.
RecordingFetchOutcome WholeExport::fetchWithRetries(RecordingFetch& fetch, const RecordingFileRow& row,
                                                    const std::set<base::UUID>& keep,
                                                    const std::function<void(double)>& progress,
                                                    const std::function<void(std::chrono::seconds)>& cut) {
  std::chrono::seconds wait = firstFetchWait;
  for (int tries = 1;; ++tries) {
    const RecordingFetchOutcome outcome = fetch.fetch(row.id, DownloadReason::export_, keep, progress);
    if (outcome == RecordingFetchOutcome::downloaded) networkDown_ = false;
    // Only a cut (the network, the service) may go on a moment later; no room or a file gone won't.
    if (outcome != RecordingFetchOutcome::failed || networkDown_ || isCancelled()) return outcome;
    if (tries == fetchTries) {
      networkDown_ = true;
      return outcome;
    }
    cut(wait);
    waitOrCancel(wait);
    // Checked after the wait, since the wait ends early on a cancellation and another fetch must
    // not start then.
    if (isCancelled()) return outcome;
    wait *= 2;
  }
}

// A wait function given from outside replaces the real one. Otherwise the predicate guards against
// spurious wakeups and returns at once if the cancellation came before the wait began.
void WholeExport::waitOrCancel(std::chrono::milliseconds wait) {
  if (wait_) return wait_(wait);
  std::unique_lock held(waitLock_);
  cancelledWhileWaiting_.wait_for(held, wait, [&] { return cancelled_.load(); });
}

std::expected<WholeExport::Written, WholeExportStop> WholeExport::write(const Entry& entry, const Path& into,
                                                                        bool includeRecordings, RecordingFetch* fetch,
                                                                        std::set<std::string>& names,
                                                                        const DownloadProgress& progress) {
  const RecordRow& row = entry.row;
  const fs::path folder = row.folder();
  FolderHold hold(library_->holdAccess(folder));

  // Worked out before any fetch, so it tells whether audio existed here or elsewhere, not whether
  // it was exported.
  const bool audioAvailable = row.audioAvailable || !elsewhere(entry).empty() || !localRecordingFiles(entry).empty();
  bool downloaded = false;
  if (includeRecordings && fetch) {
    fetchAway(entry, *fetch, downloaded, progress);
    // Clears the download shown in the progress, whether or not the files arrived.
    progress(std::nullopt);
  }

  // A failed read does not fail the record: it is written without a transcript and its manifest
  // line gets no people.
  auto read = TranscriptExporter::input(folder, settings_.userName, library_->transcripts());
  std::optional<TranscriptExporter::NamedData> transcript;
  if (read && hasTranscriptFile(entry.state)) {
    const std::string rendered = TranscriptRenderer::render(read->input, read->stem);
    transcript = TranscriptExporter::NamedData{
        TranscriptFile::base(row.startedAt, row.title) + std::string(TranscriptFile::suffix), base::bytesOf(rendered)};
  }
  std::vector<fs::path> files;
  std::vector<fs::path> images;
  if (includeRecordings) {
    // Listed after `fetchAway`, so that copies it has just brought in can be found.
    files = localRecordingFiles(entry);
    images = TranscriptExporter::imageFiles(folder);
  }

  const std::string name = folderName(row, into, names);
  // The callback that always answers false means the assembly is not interrupted by a
  // cancellation; `run` looks for one between records.
  auto written = TranscriptExporter::assembleFolder(transcript, files, images, into / name, [] { return false; });
  if (!written)
    return std::unexpected(written.error() == TranscriptExporter::FolderFailure::notEnoughSpace
                               ? WholeExportStop::notEnoughSpace
                               : WholeExportStop::failed);

  // `elsewhere` is asked a second time because the fetches may have changed the answer. An export
  // without recordings is never lacking.
  const bool lacking = includeRecordings && !elsewhere(entry).empty();
  ExportManifest::Record line;
  line.id = row.id;
  line.title = row.title;
  line.startedAt = row.startedAt;
  line.length = marlowgate::Seconds(row.length);
  line.state = entry.state;
  if (read) line.people = people(read->input);
  line.folder = name;
  line.files = std::move(*written);
  // True only for a full set: if one of two files could not be fetched, the other is still in the
  // folder and in `files`, but this is false.
  line.recordingIncluded = !lacking && !files.empty();
  line.audioAvailable = audioAvailable;
  line.downloaded = downloaded;
  line.leftOutReason = entry.leftOut;
  line.updatedAt = row.updatedAt;
  return Written{std::move(line), lacking};
}

}  // namespace tallowmere
