/*
 * Turns a folder's path into a small JSON bookmark and back, and counts the accesses held on each
 * location. `encode` writes what `bookmarkOf` reads, so the member names and the integer form must
 * agree between the two. Bookmark calls keep no state and ask the file system anew each time; the
 * hold counts are the only shared state, guarded by `lock_`.
 */
#include "platform/Store/PathFolderAccess.hpp"

#include <sys/stat.h>

#include <cstdlib>

#include "packages/formats/JSONValue.hpp"

namespace tallowmere::platform {

namespace {

using marlowgate::JSONObject;
using marlowgate::JSONValue;

struct Bookmark {
  std::filesystem::path path;
  // Signed like the integers read from JSON. A number above the signed range wraps to the same
  // negative value in `encode` and in the comparison in `renewed`, so it still matches.
  std::int64_t device = 0;
  std::int64_t inode = 0;
};

std::optional<Bookmark> bookmarkOf(base::ByteView bytes) {
  auto value = JSONValue::parse(base::textOf(bytes));
  if (!value) return std::nullopt;
  auto* path = value->member("path");
  auto* device = value->member("device");
  auto* inode = value->member("inode");
  if (!path || !path->string() || !device || !device->integer() || !inode || !inode->integer()) return std::nullopt;
  std::filesystem::path folder(*path->string());
  // A relative path would depend on the working directory of the moment.
  if (!folder.is_absolute()) return std::nullopt;
  return Bookmark{folder, *device->integer(), *inode->integer()};
}

// Follows links, so a link to a folder counts as that folder, with its device and inode.
std::optional<struct stat> statusOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// A folder that was moved to a trash is as good as gone: the desktops' trash folders are
// ".Trash", ".Trashes", ".Trash-<uid>" on other volumes and "Trash" in the data home.
bool liesInATrash(const std::filesystem::path& path) {
  std::filesystem::path previous;
  for (const auto& component : path) {
    auto name = component.string();
    if (name == ".Trash" || name == ".Trashes" || name.starts_with(".Trash-")) return true;
    // "Trash" alone is not enough: ".local/share/Trash/files/old" matches here, while
    // "Trash/photos" is an ordinary folder.
    if (name == "files" && previous == "Trash") return true;
    previous = component;
  }
  return false;
}

base::Bytes encode(const std::filesystem::path& folder, const struct stat& status) {
  JSONObject object{{"path", folder.string()},
                    {"device", static_cast<long long>(status.st_dev)},
                    {"inode", static_cast<long long>(status.st_ino)}};
  return base::bytesOf(JSONValue(std::move(object)).print(marlowgate::JSONStyle::compact).value_or(""));
}

}  // namespace

// Device and inode are not compared: another folder now standing at the path is still returned,
// and `renewed` is what tells the difference.
std::optional<std::filesystem::path> PathFolderAccess::resolve(base::ByteView bytes) const {
  auto bookmark = bookmarkOf(bytes);
  if (!bookmark || liesInATrash(bookmark->path)) return std::nullopt;
  auto status = statusOf(bookmark->path);
  if (!status || !S_ISDIR(status->st_mode)) return std::nullopt;
  return bookmark->path;
}

// An empty result covers an unreadable bookmark, a folder that is gone and one that is unchanged;
// only returned bytes call for replacing the old bookmark.
std::optional<base::Bytes> PathFolderAccess::renewed(base::ByteView bytes) const {
  auto bookmark = bookmarkOf(bytes);
  if (!bookmark) return std::nullopt;
  auto status = statusOf(bookmark->path);
  if (!status || !S_ISDIR(status->st_mode)) return std::nullopt;  // nothing to renew it to
  bool same = static_cast<std::int64_t>(status->st_dev) == bookmark->device &&
              static_cast<std::int64_t>(status->st_ino) == bookmark->inode;
  if (same) return std::nullopt;
  return encode(bookmark->path, *status);
}

std::optional<base::Bytes> PathFolderAccess::makeBookmark(const std::filesystem::path& folder) const {
  if (!folder.is_absolute()) return std::nullopt;
  auto normal = folder.lexically_normal();
  // "/home/ann/" normalizes with its final slash and so has an empty file name; its parent path is
  // "/home/ann". For "/" the parent is "/" again.
  if (normal.filename().empty()) normal = normal.parent_path();
  auto status = statusOf(normal);
  if (!status || !S_ISDIR(status->st_mode)) return std::nullopt;
  return encode(normal, *status);
}

bool PathFolderAccess::startAccess(const std::filesystem::path& location) {
  // Checked before the lock is taken, so a slow disk does not hold up other callers. After false
  // nothing is counted.
  if (!statusOf(location)) return false;
  std::lock_guard guard(lock_);
  ++holds_[location];
  return true;
}

void PathFolderAccess::stopAccess(const std::filesystem::path& location) {
  std::lock_guard guard(lock_);
  auto found = holds_.find(location);
  if (found == holds_.end()) return;
  // Entries are erased at zero, so each one in the map stands for at least one hold; two starts
  // and one stop leave 1.
  if (--found->second == 0) holds_.erase(found);
}

int PathFolderAccess::openAccesses() const {
  std::lock_guard guard(lock_);
  int total = 0;
  for (const auto& [location, count] : holds_) total += count;
  return total;
}

}  // namespace tallowmere::platform
