// The records of a whole-library export, where their recording files are, and the plan.
#include "core/Export/WholeExport.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "core/Capture/DiskSpace.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Export/FolderHold.hpp"
#include "core/TranscriptOutput/TranscriptExporter.hpp"

namespace tallowmere {

namespace fs = std::filesystem;

namespace {

using State = ExportManifest::State;
using LeftOut = ExportManifest::LeftOutReason;

// Looks at the path itself without following links, so a symbolic link to a file does not count. A
// missing or unreadable path gives another type and so false.
bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// Gives the manifest state and, only for records that must not be written, the reason. Failed,
// held and still transcribing records carry no reason and stay in the export.
std::pair<State, std::optional<LeftOut>> stateOf(const RecordRow& row) {
  using S = RecordRow::State;
  // Being recorded wins over an unavailable folder.
  if (row.state == S::recording) return {State::recording, LeftOut::recording};
  // Tested before the transcription state: a transcribed record whose folder is not present comes
  // out as missing, not complete.
  if (row.availability != RecordRow::Availability::present) return {State::missing, LeftOut::missing};
  switch (row.state) {
    case S::waiting:
    case S::transcribing:
    case S::stopped:
    case S::importing:
      return {State::transcribing, std::nullopt};
    case S::failed:
      return {State::failed, std::nullopt};
    case S::transcribed:
    case S::named:
      return {State::complete, std::nullopt};
    case S::held:
      return {State::heldForNaming, std::nullopt};
    case S::recording:
      break;
  }
  // `recording` has already returned above; whatever still gets past the switch is left out of the
  // export too.
  return {State::recording, LeftOut::recording};
}

bool isFetchable(RecordingFileState state) {
  using F = RecordingFileState;
  // Files whose earlier fetch ended in `noRoom`, `unreadable` or `failed` still count as
  // fetchable. `downloaded` does not, so such a row with no copy here shows up in `elsewhere` but
  // not in `awayFiles`.
  return state == F::onService || state == F::downloading || state == F::noRoom || state == F::unreadable ||
         state == F::failed;
}

}  // namespace

WholeExport::WholeExport(std::shared_ptr<ExportLibrary> library, Settings settings,
                         std::shared_ptr<const DiskSpace> disk, Now now, Wait wait)
    : library_(std::move(library)),
      settings_(std::move(settings)),
      disk_(std::move(disk)),
      now_(std::move(now)),
      wait_(std::move(wait)) {}

void WholeExport::cancel() {
  {
    // The flag changes under the lock so that a waiter checking it under the same lock cannot miss
    // the notification between its check and falling asleep.
    std::lock_guard held(waitLock_);
    cancelled_.store(true);
  }
  cancelledWhileWaiting_.notify_all();
}

std::vector<WholeExport::Entry> WholeExport::entries() {
  std::vector<RecordRow> rows = library_->records();
  std::sort(rows.begin(), rows.end(), [](const RecordRow& a, const RecordRow& b) {
    if (a.startedAt.millisecondsSince1970 != b.startedAt.millisecondsSince1970)
      return a.startedAt.millisecondsSince1970 < b.startedAt.millisecondsSince1970;
    // `std::sort` does not keep equal elements in order; the id settles ties so that the same rows
    // always come out in the same sequence.
    return a.id.text() < b.id.text();
  });
  std::vector<Entry> out;
  out.reserve(rows.size());
  for (RecordRow& row : rows) {
    // Must come before the row is moved into its entry.
    auto [state, leftOut] = stateOf(row);
    out.push_back(Entry{std::move(row), state, leftOut});
  }
  return out;
}

std::vector<std::string> WholeExport::recordingNames(const Path& folder) {
  return TranscriptExporter::recordingNames(folder);
}

std::vector<fs::path> WholeExport::localRecordingFiles(const Entry& entry) {
  const fs::path folder = entry.row.folder();
  std::optional<std::vector<RecordingFileRow>> rows;  // read once, only when a copy is looked for
  std::vector<fs::path> out;
  for (const std::string& name : recordingNames(folder)) {
    // The file in the record's folder wins over a downloaded copy, and each name yields at most
    // one path.
    if (isRegularFile(folder / name)) {
      out.push_back(folder / name);
      continue;
    }
    if (!settings_.downloadsRoot) continue;
    // An empty answer is remembered as well, so a record without rows is not asked for again at
    // the next name.
    if (!rows) rows = library_->recordingFiles(entry.row.id);
    auto row = std::find_if(rows->begin(), rows->end(), [&](const RecordingFileRow& r) {
      return r.fileName == name && r.state == RecordingFileState::downloaded && !r.isDeleted;
    });
    if (row == rows->end()) continue;
    // The row's word is not enough: the copy must be on disk now, otherwise the name is skipped.
    if (auto copy = DownloadedRecordings::place(*row, *settings_.downloadsRoot); copy && isRegularFile(*copy))
      out.push_back(*copy);
  }
  return out;
}

std::vector<RecordingFileRow> WholeExport::elsewhere(const Entry& entry) {
  std::set<std::string> here;
  for (const fs::path& file : localRecordingFiles(entry)) here.insert(file.filename().string());
  std::vector<RecordingFileRow> out;
  // Matching is by bare file name: with "screen.mp4" in the record's folder, another computer's
  // row of that name is dropped.
  for (RecordingFileRow& row : library_->recordingFiles(entry.row.id))
    if (!row.isOwn() && !row.isDeleted && !row.fileName.empty() && !here.contains(row.fileName))
      out.push_back(std::move(row));
  return out;
}

std::vector<RecordingFileRow> WholeExport::awayFiles(const Entry& entry) {
  std::vector<RecordingFileRow> out = elsewhere(entry);
  std::erase_if(out, [](const RecordingFileRow& row) { return !isFetchable(row.state); });
  return out;
}

std::int64_t WholeExport::expectedSize(const RecordingFileRow& row) {
  // A size of 0 counts as unknown: size 0 with an object size of 700 gives 700, and with neither
  // the result is 0.
  if (row.size > 0) return row.size;
  return row.objectSize.value_or(0);
}

WholeExportPlan WholeExport::plan() {
  WholeExportPlan plan;
  for (const Entry& entry : entries()) {
    if (entry.leftOut) continue;
    // Held for the rest of this pass, while sizes are read from the folder; the `continue` below
    // releases it too.
    FolderHold hold(library_->holdAccess(entry.row.folder()));
    plan.records += 1;
    plan.transcriptBytes += TranscriptExporter::bytes({entry.row.folder() / "record-transcript.json"});
    plan.recordingBytes += TranscriptExporter::bytes(localRecordingFiles(entry)) +
                           TranscriptExporter::bytes(TranscriptExporter::imageFiles(entry.row.folder()));
    std::vector<RecordingFileRow> away = awayFiles(entry);
    if (away.empty()) continue;
    plan.awayRecords += 1;
    for (const RecordingFileRow& row : away) {
      plan.awayBytes += expectedSize(row);
      // Away bytes go into both sums, so `awayBytes` is a part of `recordingBytes` and must not be
      // added to it. With 300 bytes here and 700 away, `recordingBytes` is 1000 and `awayBytes`
      // 700.
      plan.recordingBytes += expectedSize(row);
    }
  }
  return plan;
}

bool WholeExport::isEmptyOrNew(const Path& folder) {
  std::error_code error;
  fs::file_status status = fs::symlink_status(folder, error);
  // Tested before `error`, which a missing path may set as well. A dangling link is not
  // `not_found` here, and is refused below because it leads to no directory.
  if (status.type() == fs::file_type::not_found) return true;
  if (error || !fs::is_directory(fs::status(folder, error)) || error) return false;
  fs::directory_iterator it(folder, error);
  if (error) return false;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return false;
    if (it->path().filename() != ".DS_Store") return false;
  }
  // A failed `increment` turns the iterator into the end iterator and ends the loop; without this
  // test a half-read folder would pass as empty.
  return !error;
}

bool WholeExport::isGone(const Entry& entry) {
  std::optional<RecordRow> row = library_->record(entry.row.id);
  // The store also returns records marked deleted, so finding a row does not prove the record is
  // still live.
  if (!row || row->isDeleted()) return true;
  FolderHold hold(library_->holdAccess(entry.row.folder()));
  std::error_code error;
  // Checks the folder as read when the entry was made; a failed look counts as gone.
  return !fs::is_directory(fs::status(entry.row.folder(), error));
}

marlowgate::Timestamp WholeExport::stamp() const { return marlowgate::Timestamp::inLocalZone(now_()); }

}  // namespace tallowmere
