#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Sync/SyncStop.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

// The file writes of sync: every file written whole beside its place and renamed over it, and
// conflict copies that never take the name of another.
namespace SyncFileWrites {

// Written and flushed, then renamed over `target`; a failure logs "sync.refused" and leaves the old
// file as it was.
[[nodiscard]] SyncResult<void> writeAtomically(base::ByteView data, const std::filesystem::path& target,
                                               marlowgate::Log& log);

// "20260304T235930Z": the moment in UTC, to the second.
std::string utcStamp(std::chrono::system_clock::time_point moment);

// "<base>.conflict-<device, lower case>-<UTC stamp>.json", then "...-2.json", "-3", ... for the
// n-th name.
std::string conflictCopyName(std::string_view baseName, const base::UUID& device,
                             std::chrono::system_clock::time_point moment, int number = 1);

// Writes `data` beside the documents of `folder` under the first free conflict-copy name; an
// existing copy is never replaced, even one that appears while this runs. Answers the name used.
[[nodiscard]] SyncResult<std::string> writeConflictCopy(base::ByteView data, const std::filesystem::path& folder,
                                                        std::string_view baseName, const base::UUID& device,
                                                        std::chrono::system_clock::time_point moment,
                                                        marlowgate::Log& log);

// Removes the hidden temporaries an interrupted sync write left in a record folder
// (".name.sync-..."); answers how many went.
std::int64_t sweepLeftovers(const std::filesystem::path& folder);

}  // namespace SyncFileWrites

}  // namespace tallowmere
