#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tallowmere {

// The size of the file at `path`, followed through links; none when nothing is there or it is no
// plain file (a folder, a pipe or a device under a recording's or an image's name is never sent).
std::optional<std::int64_t> regularFileSize(const std::filesystem::path& path);

}  // namespace tallowmere
