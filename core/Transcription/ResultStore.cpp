#include "core/Transcription/ResultStore.hpp"

#include <map>

#include "core/Transcription/PlainFileName.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

// One lock per folder for the life of the process, so that stores made at different times by
// different owners (the engine, the queue, a merge) serialise their changes of the same file.
std::shared_ptr<std::recursive_mutex> folderLock(const std::filesystem::path& folder) {
  static std::mutex tableLock;
  static std::map<std::string, std::shared_ptr<std::recursive_mutex>> table;
  std::error_code error;
  auto key = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
  if (error) key = folder.lexically_normal();
  std::lock_guard guard(tableLock);
  auto& lock = table[key.string()];
  if (!lock) lock = std::make_shared<std::recursive_mutex>();
  return lock;
}

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

ResultStore::ResultStore(std::filesystem::path folder, base::UUID userID, OnWrite onWrite)
    : folder_(std::move(folder)), userID_(userID), onWrite_(std::move(onWrite)), lock_(folderLock(folder_)) {
  std::lock_guard guard(*lock_);
  if (auto loaded = marlowgate::VersionedFile::read(url(), FileKinds::transcriptionResult())) {
    current_ = std::move(loaded->record);
  }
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
  if (onDisk) {
    current_ = std::move(onDisk->record);
  } else if (onDisk.error().failure == marlowgate::FormatFailure::notFound) {
    current_.reset();  // discarded meanwhile: an update never brings a result back
  }
  if (!current_) return {};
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
  if (!voice.clip || !isPlainFileName(*voice.clip)) return std::nullopt;
  return voices() / *voice.clip;
}

}  // namespace tallowmere
