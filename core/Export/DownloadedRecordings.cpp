/*
 * Finds, counts and removes fetched copies of recording files, going by the store's rows rather
 * than by what lies on disk. `place` turns a row into a path, and both the lookup and the removal
 * of single copies depend on it. `makeRoom` and the member `removeAll` work row by row through
 * `forget`, which deletes the file and then rewrites its row. The static functions serve callers
 * without an object and record no event.
 */
#include "core/Export/DownloadedRecordings.hpp"

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/PlainFileName.hpp"
#include "core/Playback/PlayedRecord.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

DownloadedRecordings::DownloadedRecordings(std::shared_ptr<RecordStore> store, std::filesystem::path root,
                                           std::shared_ptr<const DiskSpace> disk,
                                           std::shared_ptr<const base::Clock> clock,
                                           std::function<void(const TallowmereEvent&)> record, std::int64_t threshold)
    : store_(std::move(store)),
      root_(std::move(root)),
      disk_(std::move(disk)),
      clock_(std::move(clock)),
      record_(std::move(record)),
      threshold_(threshold) {}

std::filesystem::path DownloadedRecordings::root(const std::filesystem::path& dataFolder) {
  return dataFolder / folderName;
}

std::optional<std::filesystem::path> DownloadedRecordings::place(const RecordingFileRow& row,
                                                                 const std::filesystem::path& root) {
  if (!isPlainFileName(row.fileName)) return std::nullopt;
  const base::UUID account = row.accountID.value_or(base::UUID());
  return root / account.text() / row.recordID.text() / row.fileName;
}

std::optional<std::filesystem::path> DownloadedRecordings::file(const std::string& fileName, const base::UUID& recordID,
                                                                const std::filesystem::path& recordFolder,
                                                                RecordStore* store,
                                                                const std::optional<std::filesystem::path>& root) {
  if (!isPlainFileName(fileName)) return std::nullopt;
  // The record's own file is tried before the store, so it is found even when `store` or `root` is
  // missing.
  if (base::files::exists(recordFolder / fileName)) return recordFolder / fileName;
  if (!store || !root) return std::nullopt;
  for (const auto& row : store->sync().recordingFiles(recordID)) {
    if (row.fileName != fileName || row.state != RecordingFileState::downloaded || row.isDeleted) continue;
    auto copy = place(row, *root);
    if (copy && base::files::exists(*copy)) return copy;
    return std::nullopt;  // only the first such row counts
  }
  return std::nullopt;
}

void DownloadedRecordings::remove(const RecordingFileRow& row, const std::optional<std::filesystem::path>& root) {
  // An empty name joined to the path would point at the record's folder instead of a file, so such
  // a row is left alone.
  if (!root || row.source != RecordingFileSource::downloaded || row.fileName.empty()) return;
  if (auto copy = place(row, *root)) (void)base::files::removeItem(*copy);
}

// Deletes the folder in one go instead of row by row; without a store, that is all it does.
void DownloadedRecordings::removeAll(const std::filesystem::path& root, RecordStore* store) {
  (void)base::files::removeItem(root);
  if (store) (void)store->sync().forgetDownloadedCopies();
}

std::int64_t DownloadedRecordings::bytes() const {
  std::int64_t total = 0;
  for (const auto& row : store_->sync().downloadedFiles()) total += row.size;
  return total;
}

std::optional<std::int64_t> DownloadedRecordings::freeBytes() const {
  if (!disk_) return std::nullopt;
  // Asks about the parent, the data folder, because the folder of copies may not have been made
  // yet.
  return disk_->freeBytes(root_.parent_path());
}

// With a threshold of 8,000,000,000, 7,500,000,000 bytes free and copies that free 300,000,000
// each, the first removal gives 7.8 and the second 8.1 thousand million. The third check then
// stops the loop and the answer is 2.
std::int64_t DownloadedRecordings::makeRoom(const std::set<base::UUID>& keeping) const {
  std::int64_t removed = 0;
  const auto played = played_ ? played_->get() : std::nullopt;
  // The space is asked again before every removal: sizes on record need not be what a copy frees.
  for (const auto& row : store_->sync().downloadedFiles()) {
    // `keeping` holds the IDs of file rows, while `played` is a record's ID and so covers all of
    // that record's files. When nothing is played, `played` is empty and equals no row's record.
    if (keeping.contains(row.id) || row.recordID == played) continue;
    const auto free = freeBytes();
    // Free space that cannot be told ends the loop too: without a figure, no copy is given up.
    if (!free || *free >= threshold_) break;
    forget(row);
    ++removed;
  }
  if (removed > 0) record_(events::downloadedRecordingsRemoved(removed, usage::RemovedBy::space));
  return removed;
}

// The list is read once, so the total, the removals and the count in the event speak of the same
// rows. With no copies, no event is recorded.
std::int64_t DownloadedRecordings::removeAll() const {
  const auto copies = store_->sync().downloadedFiles();
  if (copies.empty()) return 0;
  std::int64_t total = 0;
  for (const auto& row : copies) total += row.size;
  for (const auto& row : copies) forget(row);
  record_(events::downloadedRecordingsRemoved(static_cast<std::int64_t>(copies.size()), usage::RemovedBy::person));
  return total;
}

// A row whose source is not a download is left untouched, file and all.
void DownloadedRecordings::forget(const RecordingFileRow& row) const {
  if (row.source != RecordingFileSource::downloaded) return;
  if (auto copy = place(row, root_)) (void)base::files::removeItem(*copy);
  RecordingFileRow forgotten = row;
  // These fields change together, after which `file` no longer takes the row for a downloaded one.
  // Name and size stay, so the row still describes the recording file.
  forgotten.state = RecordingFileState::onService;
  forgotten.source = std::nullopt;
  forgotten.downloadedAt = std::nullopt;
  forgotten.partsDone = 0;
  (void)store_->sync().putRecordingFile(forgotten, marlowgate::Timestamp::inLocalZone(clock_->now()));
}

}  // namespace tallowmere
