#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace tallowmere {

// Reads and writes the "details.json" of a record folder. It holds no state and takes no lock:
// callers that read, change and write one folder's file serialise that cycle themselves.
namespace DetailsStore {

inline constexpr const char* fileName = "details.json";

// Nothing when the file is missing or cannot be read, decoded or upgraded; logs nothing. Callers
// that need the reason read with VersionedFile themselves.
std::optional<RecordingDetails> read(const std::filesystem::path& folder);
// Written at the version `FileKinds::detailsKind` picks; an older file is kept beside it.
[[nodiscard]] std::expected<void, marlowgate::FormatFailure> write(const RecordingDetails& details,
                                                                   const std::filesystem::path& folder,
                                                                   const base::UUID& userID);

}  // namespace DetailsStore

}  // namespace tallowmere
