/*
 * Reads a folder once and keeps its entries sorted by name, so that later questions are answered
 * from memory. The folder's own stamp entry is taken first, then the names with their kinds; a
 * failure to read the folder gives up the whole listing.
 */
#include "core/Recordings/RecordFolderListing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/AbandonedFiles.hpp"
#include "core/Recordings/FolderStamp.hpp"

namespace tallowmere {

namespace {

using ListedKind = RecordFolderListing::Kind;

ListedKind listedKindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return ListedKind::file;
  if (S_ISDIR(mode)) return ListedKind::folder;
  if (S_ISLNK(mode)) return ListedKind::link;
  return ListedKind::other;
}

// The kind the listing itself reports; a file system that reports none is asked for that entry.
std::optional<ListedKind> listedKindOf(DIR* dir, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return ListedKind::file;
    case DT_DIR:
      return ListedKind::folder;
    case DT_LNK:
      return ListedKind::link;
    case DT_UNKNOWN:
      break;
    default:
      return ListedKind::other;
  }
  struct stat info {};
  // Not following links keeps a link a link here, as it is when the listing itself reports the
  // kind.
  if (::fstatat(::dirfd(dir), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;  // gone meanwhile
  return listedKindOfMode(info.st_mode);
}

}  // namespace

std::optional<RecordFolderListing> RecordFolderListing::of(const Path& folder) {
  // The folder's own facts come first: whatever is written into it after them changes its next stamp.
  struct stat own {};
  if (::lstat(folder.c_str(), &own) != 0 || !S_ISDIR(own.st_mode)) return std::nullopt;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  RecordFolderListing listing;
  listing.folder_ = folder;
  listing.ownStampEntry_ = FolderStamp::entry(own, true);
  // `readdir` returns null both at the end and on failure, and only `errno` tells them apart, so
  // it must be zero before each call.
  errno = 0;
  while (auto* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto kind = listedKindOf(dir, *entry)) listing.entries_.emplace_back(name, *kind);
    // A failed `fstatat` for an entry that vanished leaves `errno` set, which would pass for a
    // failed listing at the end.
    errno = 0;
  }
  // Saved first, since `closedir` may change `errno`.
  const int failure = errno;
  ::closedir(dir);
  // A partial listing would make files that exist look missing.
  if (failure != 0) return std::nullopt;
  // `kindOf` searches by halves and needs this order, and the digest in `FolderStamp::contents`
  // would otherwise depend on the order the file system lists names in.
  std::sort(listing.entries_.begin(), listing.entries_.end());
  return listing;
}

std::optional<RecordFolderListing::Kind> RecordFolderListing::kindOf(std::string_view name) const {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
  // The search gives the first name not less than the wanted one, which may be a different name.
  if (at == entries_.end() || at->first != name) return std::nullopt;
  return at->second;
}

bool RecordFolderListing::holdsTemporaries() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const auto& entry) { return base::files::isTemporaryName(entry.first); });
}

}  // namespace tallowmere
