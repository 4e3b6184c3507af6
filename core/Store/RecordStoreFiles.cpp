// The names of the store's file and of the copies set aside beside it.
#include "core/Store/RecordStoreFiles.hpp"

#include <chrono>
#include <cstdio>
#include <string>

#include "base/Files.hpp"
#include "packages/formats/LocalDateTime.hpp"

namespace tallowmere::RecordStoreFiles {

// Depends only on the folder and the version, so version 7 gives `record-store.v7.sqlite` each
// time; `filesSetAside` finds these by the `record-store.v` prefix.
std::filesystem::path keptCopyURL(const std::filesystem::path& store, std::int32_t version) {
  return store.parent_path() / ("record-store.v" + std::to_string(version) + ".sqlite");
}

std::filesystem::path setAsideURL(const std::filesystem::path& store, RecordStore::RebuildReason reason,
                                  base::Clock::WallTime moment) {
  // Floor rounds to the earlier whole second, even for a moment before the epoch.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(moment.time_since_epoch()).count();
  const auto utc = marlowgate::LocalDateTime::fromSecondsSinceEpoch(seconds);
  char stamp[48];
  // Zero-padded fields keep names in time order: 5 March 2024, 07:08:09 becomes `20240305070809`.
  std::snprintf(stamp, sizeof stamp, "%d%02d%02d%02d%02d%02d", utc.year, utc.month, utc.day, utc.hour, utc.minute,
                utc.second);
  const char* word = reason == RecordStore::RebuildReason::unreadable ? "unreadable" : "upgrade-failed";
  return store.parent_path() / (std::string("record-store.") + word + "-" + stamp + ".sqlite");
}

// In the store's own folder, hence on its file system, which the rename and hard link in
// `rewriteFile` need.
std::filesystem::path packingURL(const std::filesystem::path& store) {
  return store.parent_path() / "record-store.packing.sqlite";
}

std::filesystem::path unpackedURL(const std::filesystem::path& store) {
  return store.parent_path() / "record-store.unpacked.sqlite";
}

// `beside` is the store file's path, not its folder. A folder that cannot be listed counts as 0,
// the same as no copies.
std::int64_t filesSetAside(const std::filesystem::path& beside) {
  auto names = base::files::listFolder(beside.parent_path());
  if (!names) return 0;
  std::int64_t count = 0;
  for (const auto& name : *names) {
    // Journals that went aside with their file are part of it, not another copy.
    if (!name.ends_with(".sqlite")) continue;
    // These prefixes must match the names built above. The packing and unpacked files also end in
    // `.sqlite` but match none, so they are not counted.
    if (name.starts_with("record-store.unreadable-") || name.starts_with("record-store.upgrade-failed-") ||
        name.starts_with("record-store.v"))
      ++count;
  }
  return count;
}

// Works through a connection of its own, and hands on the error if opening or writing fails.
SQLResult<void> stampVersion(std::int32_t version, const std::filesystem::path& file) {
  auto opened = SQLiteConnection::open(file, false);
  if (!opened) return std::unexpected(opened.error());
  return (*opened)->setUserVersion(version);
}

}  // namespace tallowmere::RecordStoreFiles
