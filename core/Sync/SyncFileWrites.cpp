/*
 * Puts sync data on disk and reports a failed write as a logged refusal. A conflict copy goes
 * first to a hidden name with a random tail, then is moved to the first free name built from base
 * name, device and moment. The sweep recognises such hidden files by their name pattern alone, so
 * it must not run while a conflict copy is being written in the same folder.
 */
#include "core/Sync/SyncFileWrites.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "base/Hex.hpp"
#include "base/Random.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere::SyncFileWrites {

namespace {

SyncFailure refusedWrite(marlowgate::Log& log) {
  log.error(LogCategories::cloudSync, ErrorCode::syncRefused);
  return SyncStop::writeRefused;
}

}  // namespace

SyncResult<void> writeAtomically(base::ByteView data, const std::filesystem::path& target, marlowgate::Log& log) {
  if (!base::files::writeAtomically(target, data, base::files::Durability::synced))
    return std::unexpected(refusedWrite(log));
  return {};
}

std::string utcStamp(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm utc{};
  char text[64] = {};
  // A moment whose year does not fit falls back to zeroed fields, which print as
  // "19000100T000000Z".
  if (::gmtime_r(&seconds, &utc) == nullptr) utc = std::tm{};
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::string conflictCopyName(std::string_view baseName, const base::UUID& device,
                             std::chrono::system_clock::time_point moment, int number) {
  std::string name = std::string(baseName) + ".conflict-" + lowerIDText(device) + "-" + utcStamp(moment);
  if (number >= 2) name += "-" + std::to_string(number);
  return name + ".json";
}

SyncResult<std::string> writeConflictCopy(base::ByteView data, const std::filesystem::path& folder,
                                          std::string_view baseName, const base::UUID& device,
                                          std::chrono::system_clock::time_point moment, marlowgate::Log& log) {
  // Written whole under a hidden name first, then moved to a name nobody holds.
  const auto hidden = folder / ("." + std::string(baseName) + ".sync-" + base::hex::encode(base::randomBytes(8)));
  if (!base::files::writeAtomically(hidden, data, base::files::Durability::synced))
    return std::unexpected(refusedWrite(log));
  for (int number = 1; number < 10'000; ++number) {
    // The moment stays fixed across tries, so only the number changes: a taken first name leads to
    // the same name with "-2" before ".json".
    auto name = conflictCopyName(baseName, device, moment, number);
    auto moved = base::files::moveWithoutReplacing(hidden, folder / name);
    if (moved) return name;
    // Only a taken name is worth another number; any other error ends the search, and the hidden
    // file is removed before the refusal.
    if (moved.error().code != EEXIST) break;
  }
  (void)base::files::removeItem(hidden);
  return std::unexpected(refusedWrite(log));
}

std::int64_t sweepLeftovers(const std::filesystem::path& folder) {
  auto names = base::files::listFolder(folder);
  if (!names) return 0;
  std::int64_t removed = 0;
  for (const auto& name : *names) {
    // Both marks are required: "a.sync-b.json" has no leading dot and stays.
    if (!name.starts_with('.') || name.find(".sync-") == std::string::npos) continue;
    std::error_code error;
    // The link itself is examined, not its target, so a symlink with a matching name is skipped,
    // as is an entry whose status cannot be read.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / name, error))) continue;
    if (base::files::removeItem(folder / name)) ++removed;
  }
  return removed;
}

}  // namespace tallowmere::SyncFileWrites
