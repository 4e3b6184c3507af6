/*
 * Gathers what one page of sync changes and makes its files durable together at the end. States
 * and recording-file rows sit in vectors in the order first put, each beside a map from key to
 * index, so vector and map must change together. Files are put in place as they come and only
 * their paths are kept; the final flush syncs them on several threads, then their folders. Opening
 * and closing both drop what is pending, so results must be taken out first.
 */
#include "core/Sync/SyncPageWrites.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "base/Expected.hpp"
#include "base/FolderSync.hpp"

namespace tallowmere {

namespace {

constexpr std::size_t pageFlushesAtOnce = 8;

base::files::FileResult<void> flushPageFile(const std::filesystem::path& file) {
  // With O_NOFOLLOW, a symbolic link as the last path component fails here instead of having its
  // target flushed.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(base::files::FileError{errno, "open", file.string()});
  const int flushed = ::fsync(fd);
  // Taken before close, which may overwrite errno.
  const int code = errno;
  ::close(fd);
  if (flushed != 0) return std::unexpected(base::files::FileError{code, "flush", file.string()});
  return {};
}

// Flushes every path, a few at once: flushes waiting together are taken by the file system in
// one journal commit rather than one each. The first failure is answered once all have ended.
base::files::FileResult<void> flushAll(
    const std::vector<std::filesystem::path>& paths,
    const std::function<base::files::FileResult<void>(const std::filesystem::path&)>& flushOne) {
  std::atomic<std::size_t> next{0};
  std::mutex lock;
  std::optional<base::files::FileError> failed;
  auto work = [&] {
    for (auto at = next++; at < paths.size(); at = next++) {
      auto flushed = flushOne(paths[at]);
      // Locked only after the flush, so that flushes overlap. The failure kept is the first to get
      // here, not the first in path order, and the remaining paths are still flushed.
      std::lock_guard guard(lock);
      if (!flushed && !failed) failed = flushed.error();
    }
  };
  {
    // The helpers join when this block ends, so `failed` can be read below without the lock.
    std::vector<std::jthread> helpers;
    // The caller works too, hence one helper fewer: 3 paths give 2 helpers, 20 give 7. With no
    // paths nothing is subtracted, as 0 - 1 would wrap to a huge count.
    const auto count = std::min(paths.size(), pageFlushesAtOnce) - (paths.empty() ? 0 : 1);
    for (std::size_t n = 0; n < count; ++n) helpers.emplace_back(work);
    work();
  }
  if (failed) return std::unexpected(*failed);
  return {};
}

}  // namespace

void SyncPageWrites::open() {
  clear();
  open_ = true;
}

void SyncPageWrites::close() {
  clear();
  open_ = false;
}

void SyncPageWrites::clear() {
  states_.clear();
  stateAt_.clear();
  stored_.clear();
  recordingFiles_.clear();
  recordingFileAt_.clear();
  documents_.clear();
  files_.clear();
}

void SyncPageWrites::put(const SyncObjectState& state) {
  // The size before the push is the index a new state gets; a replacement keeps its old place in
  // the order.
  auto [at, made] = stateAt_.try_emplace(state.key(), states_.size());
  if (made)
    states_.push_back(state);
  else
    states_[at->second] = state;
}

// The pointer goes into `states_`, so it must not be kept across a later put or clear.
const SyncObjectState* SyncPageWrites::state(SyncObjectKind kind, const base::UUID& objectID) const {
  auto found = stateAt_.find(SyncObjectState{kind, objectID, {}, {}, 0, {}, {}, false}.key());
  return found == stateAt_.end() ? nullptr : &states_[found->second];
}

void SyncPageWrites::knowStored(const std::vector<std::string>& keys, const std::vector<SyncObjectState>& stored) {
  // Asked keys are entered as empty first, then the found ones filled: with keys A and B and a
  // state for A alone, B answers an empty optional and an unasked C null.
  for (const auto& key : keys) stored_.try_emplace(key);
  for (const auto& state : stored) stored_[state.key()] = state;
}

const std::optional<SyncObjectState>* SyncPageWrites::stored(SyncObjectKind kind, const base::UUID& objectID) const {
  auto found = stored_.find(SyncObjectState{kind, objectID, {}, {}, 0, {}, {}, false}.key());
  return found == stored_.end() ? nullptr : &found->second;
}

void SyncPageWrites::put(const RecordingFileRow& file) {
  auto [at, made] = recordingFileAt_.try_emplace(file.id, recordingFiles_.size());
  if (made)
    recordingFiles_.push_back(file);
  else
    recordingFiles_[at->second] = file;
}

const RecordingFileRow* SyncPageWrites::recordingFile(const base::UUID& fileID) const {
  auto found = recordingFileAt_.find(fileID);
  return found == recordingFileAt_.end() ? nullptr : &recordingFiles_[found->second];
}

void SyncPageWrites::applied(const Document& document) {
  if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) documents_.push_back(document);
}

std::optional<std::filesystem::path> SyncPageWrites::folderOf(const base::UUID& recordID) const {
  for (const auto& document : documents_)
    if (document.kind == SyncObjectKind::details && document.recordID == recordID) return document.folder;
  return std::nullopt;
}

base::files::FileResult<void> SyncPageWrites::write(const std::filesystem::path& target, base::ByteView data) {
  RETURN_IF_FAILED(base::files::writeAtomically(target, data, base::files::Durability::ordinary));
  if (std::find(files_.begin(), files_.end(), target) == files_.end()) files_.push_back(target);
  return {};
}

base::files::FileResult<void> SyncPageWrites::flush() {
  std::vector<std::filesystem::path> folders;
  for (const auto& file : files_)
    if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end())
      folders.push_back(file.parent_path());
  // The files before their folders, so a folder's entry never outlives a file it names.
  RETURN_IF_FAILED(flushAll(files_, flushPageFile));
  RETURN_IF_FAILED(
      flushAll(folders, [](const std::filesystem::path& folder) { return base::files::syncFolder(folder); }));
  // Reached only when both rounds succeeded; after a failure the list stays, so another call
  // flushes everything again.
  files_.clear();
  return {};
}

}  // namespace tallowmere
