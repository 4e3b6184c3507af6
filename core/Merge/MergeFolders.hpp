#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/UUID.hpp"

namespace tallowmere {

// Where a merge keeps its work on disk, and the checks a merge makes of record folders first.
//
// Beside each source's folder lies ".merged-sources", and in it one *holding folder* per merge,
// named by the merge id: it holds "merge.json", the source folders moved aside under their own
// names, and (in the first source's) "building", where the merged record is made.
namespace MergeFolders {

using Path = std::filesystem::path;

inline constexpr const char* holdingParentName = ".merged-sources";
inline constexpr const char* buildingName = "building";
inline constexpr const char* folderMetadataName = ".DS_Store";  // left by other systems' file browsers

// "/a/b/" as "/a/b", so that its parent and name are the folder's.
Path withoutTrailingSeparator(const Path& folder);
Path holdingFolder(const Path& sourceFolder, const base::UUID& mergeID);
// Whether a name in a holding folder is one of its own files rather than a source set aside.
bool isBookkeeping(const std::string& name);

// Removes a holding folder that holds nothing but its manifest, then ".merged-sources" when that
// is left empty. Errors are ignored: what stays is settled at the next launch.
void removeHoldingIfEmpty(const Path& holding);

// Whether the folder holds a details, transcript or result document of a newer format than this
// program writes. Only the envelopes are read; missing or unreadable files count as not newer.
bool newerFormat(const Path& recordFolder);

// The bytes a merge of these record folders may write: the joined tracks, a buffer for converting
// one source's track, the videos and images, and a tenth more. Folders whose details cannot be read
// (or give a length no merge takes) are left out.
std::int64_t bytesNeeded(const std::vector<Path>& recordFolders);

}  // namespace MergeFolders
}  // namespace tallowmere
