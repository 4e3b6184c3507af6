#pragma once

#include <cstdint>
#include <filesystem>

#include "base/Clock.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/RecordStore.hpp"

// The store's file on disk beside its copies: the copy an upgrade keeps of the file it upgrades,
// the file a rebuild sets aside, and how many such copies lie beside it.
namespace tallowmere::RecordStoreFiles {

std::filesystem::path keptCopyURL(const std::filesystem::path& store, std::int32_t version);
std::filesystem::path setAsideURL(const std::filesystem::path& store, RecordStore::RebuildReason reason,
                                  base::Clock::WallTime moment);
std::int64_t filesSetAside(const std::filesystem::path& beside);
// While the file is packed: the packed copy being written beside it, and the file as it was, kept
// under this second name until the copy has taken the file's name and the store's connection is
// open on it. Neither outlives the packing, save after a crash, and the next packing removes them.
std::filesystem::path packingURL(const std::filesystem::path& store);
std::filesystem::path unpackedURL(const std::filesystem::path& store);
// Writes `version` into the file's header, as a newer program would have.
[[nodiscard]] SQLResult<void> stampVersion(std::int32_t version, const std::filesystem::path& file);

}  // namespace tallowmere::RecordStoreFiles
