/*
 * Keeps one folder's result both in its file and as a copy in memory, under a lock shared with
 * other stores of that file. `write` changes the file first and the copy after it, while `update`
 * reads the file again, changes a copy and hands it to `write`. That call happens with the lock
 * already held, so the lock has to be one that the same thread can take twice.
 */
#include "core/Transcript/ResultStore.hpp"

#include "core/Formats/PlainFileName.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

// The error code form reports failures instead of throwing, and a path that does not exist is no
// error.
void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

// `lock_` is made from `url()`, which reads `folder_`, so `folder_` must stay declared before
// `lock_` in the class.
ResultStore::ResultStore(base::FileLocks& locks, std::filesystem::path folder, base::UUID userID, OnWrite onWrite)
    : folder_(std::move(folder)), userID_(userID), onWrite_(std::move(onWrite)), lock_(locks.of(url())) {
  std::lock_guard guard(*lock_);
  current_ = read(folder_);
}

std::optional<TranscriptionResult> ResultStore::read(const std::filesystem::path& folder) {
  return marlowgate::VersionedFile::readRecord(folder / fileName, FileKinds::transcriptionResult());
}

std::optional<TranscriptionResult> ResultStore::result() const {
  std::lock_guard guard(*lock_);
  return current_;
}

std::expected<void, marlowgate::FormatFailure> ResultStore::write(const TranscriptionResult& result) {
  std::lock_guard guard(*lock_);
  auto written = marlowgate::VersionedFile::write(result, url(), FileKinds::transcriptionResult(), userID_);
  if (!written) return written;
  current_ = result;
  if (onWrite_) onWrite_(result, folder_);
  return {};
}

std::expected<void, marlowgate::FormatFailure> ResultStore::update(const Timestamp& at, const Change& change) {
  std::lock_guard guard(*lock_);
  // Start from the file: another store of this folder may have written since this one read it.
  auto onDisk = marlowgate::VersionedFile::read(url(), FileKinds::transcriptionResult());
  // A read error other than a missing file leaves the copy in memory as it was, and the update
  // goes on from that copy.
  if (onDisk) {
    current_ = std::move(onDisk->record);
  } else if (onDisk.error().failure == marlowgate::FormatFailure::notFound) {
    current_.reset();  // discarded meanwhile: an update never brings a result back
  }
  if (!current_) return {};
  // The change works on a separate copy, so a failed write leaves `current_` without it.
  TranscriptionResult changed = *current_;
  change(changed);
  changed.updatedAt = at;  // after the change, so that a change cannot choose its own moment
  return write(changed);
}

void ResultStore::removeParts() const { removeQuietly(parts()); }

void ResultStore::discard() {
  std::lock_guard guard(*lock_);
  std::error_code ignored;
  std::filesystem::remove(url(), ignored);
  removeQuietly(voices());
  removeQuietly(parts());
  current_.reset();
}

std::optional<std::filesystem::path> ResultStore::clip(const TranscriptionResult::Voice& voice) const {
  // The name comes from the document, so only a plain file name is joined to the folder. Whether
  // the clip exists is not checked.
  if (!voice.clip || !isPlainFileName(*voice.clip)) return std::nullopt;
  return voices() / *voice.clip;
}

}  // namespace tallowmere
