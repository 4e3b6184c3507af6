/*
 * Ties the details, the fixed file names and the file ids together: the details give the names,
 * and an id is led back to its name by deriving the id of each candidate.
 */
#include "core/Sync/RecordingFileNames.hpp"

#include "core/Account/RecordingFileID.hpp"
#include "core/Formats/DeviceKinds.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere::RecordingFileNames {

std::vector<File> of(const RecordingDetails& details) {
  std::vector<File> files;
  for (auto source : details.audioSources())
    files.push_back({SyncObjectKind::audio, std::string(toText(source)) + ".caf"});
  if (details.screen && details.screen->isKept()) files.push_back({SyncObjectKind::screen, "screen.mp4"});
  if (details.camera && details.camera->isKept()) files.push_back({SyncObjectKind::camera, "camera.mp4"});
  return files;
}

// `name` tries nothing but these, so a name that `of` makes and this list lacks could not be found
// again from its id.
std::vector<std::string> candidates(SyncObjectKind kind) {
  switch (kind) {
    case SyncObjectKind::audio:
      return {"microphone.caf", "system.caf", "file.caf"};
    case SyncObjectKind::screen:
      return {"screen.mp4"};
    case SyncObjectKind::camera:
      return {"camera.mp4"};
    default:
      return {};
  }
}

std::optional<std::string> name(const base::UUID& fileID, const base::UUID& recordID, SyncObjectKind kind) {
  for (const auto& candidate : candidates(kind))
    if (RecordingFileID::make(recordID, base::toText(kind), candidate) == fileID) return candidate;
  return std::nullopt;
}

}  // namespace tallowmere::RecordingFileNames
