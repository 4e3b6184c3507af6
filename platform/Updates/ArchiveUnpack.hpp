#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace tallowmere::platform {

// Unpacks a release archive (any format and compression libarchive reads) into an empty folder.
// Only plain files, folders and symbolic links that stay inside the folder are accepted; an entry
// with an absolute path, a ".." component, a link leading out (followed through the links the
// archive holds, however they chain) or round in a loop, a second entry at a place already
// written, a hard link or a device, pipe or socket refuses the whole archive. Nothing is written
// outside `into`; set-id bits are dropped.
namespace ArchiveUnpack {

enum class Failure { unreadable, refusedEntry, notWritten };

std::expected<void, Failure> unpack(const std::filesystem::path& archive, const std::filesystem::path& into);

// Whether a relative entry path (or a link's target seen from the entry's folder) stays inside.
bool staysInside(const std::filesystem::path& relative);

}  // namespace ArchiveUnpack

}  // namespace tallowmere::platform
