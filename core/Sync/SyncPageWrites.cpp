#include "core/Sync/SyncPageWrites.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/Expected.hpp"
#include "base/FolderSync.hpp"

namespace tallowmere {

namespace {

base::files::FileResult<void> flushPageFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(base::files::FileError{errno, "open", file.string()});
  const int flushed = ::fsync(fd);
  const int code = errno;
  ::close(fd);
  if (flushed != 0) return std::unexpected(base::files::FileError{code, "flush", file.string()});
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
  documents_.clear();
  files_.clear();
}

void SyncPageWrites::put(const SyncObjectState& state) {
  auto [at, made] = stateAt_.try_emplace(state.key(), states_.size());
  if (made)
    states_.push_back(state);
  else
    states_[at->second] = state;
}

const SyncObjectState* SyncPageWrites::state(SyncObjectKind kind, const base::UUID& objectID) const {
  auto found = stateAt_.find(SyncObjectState{kind, objectID, {}, {}, 0, {}, {}, false}.key());
  return found == stateAt_.end() ? nullptr : &states_[found->second];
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
  for (const auto& file : files_) {
    RETURN_IF_FAILED(flushPageFile(file));
    if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end())
      folders.push_back(file.parent_path());
  }
  for (const auto& folder : folders) RETURN_IF_FAILED(base::files::syncFolder(folder));
  files_.clear();
  return {};
}

}  // namespace tallowmere
