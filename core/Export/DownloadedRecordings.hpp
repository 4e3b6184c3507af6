#pragma once

#include <filesystem>
#include <optional>

#include "core/Store/RecordingFileRow.hpp"

namespace tallowmere {

// Where recording files fetched from the service are kept: "Downloaded Recordings" in the data
// folder, one folder per account (the all-zero id for none), in it one per record.
namespace DownloadedRecordings {

inline constexpr const char* folderName = "Downloaded Recordings";

// The place of a row's downloaded copy under `root`; nothing when its file name is not one plain
// name, which could lead outside that folder.
std::optional<std::filesystem::path> place(const RecordingFileRow& row, const std::filesystem::path& root);

}  // namespace DownloadedRecordings
}  // namespace tallowmere
