/*
 * Works out the paths a merge uses beside its sources, clears them away once they are spent, and
 * checks record folders for format version and disk space. The holding path is derived from a
 * source's folder and the merge id alone, so it can be found again without being stored. Removal
 * is cautious: any name that is not bookkeeping keeps the holding folder in place. The space
 * estimate reads the details and file sizes but writes nothing.
 */
#include "core/Merge/MergeFolders.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Merge/MergeManifest.hpp"
#include "core/Merge/RecordMerge.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/FormatEnvelope.hpp"

namespace tallowmere::MergeFolders {
namespace {

namespace files = base::files;

bool isNewer(const Path& file, std::int64_t currentVersion) {
  auto text = files::readText(file);
  if (!text) return false;
  auto envelope = marlowgate::FormatEnvelope::read(*text);
  return envelope && envelope->formatVersion > currentVersion;
}

// A size that cannot be read counts as 0, so a record without a camera video adds nothing to the
// estimate.
std::int64_t sizeOf(const Path& file) {
  std::error_code error;
  auto size = std::filesystem::file_size(file, error);
  return error ? 0 : std::int64_t(size);
}

// Frames of `seconds` at `rate`, to the nearest frame, halves away from zero.
std::int64_t frames(double seconds, std::int64_t rate) { return std::llround(seconds * double(rate)); }

}  // namespace

Path withoutTrailingSeparator(const Path& folder) {
  // A path ending in a separator has an empty file name, which is how it is recognised. An empty
  // path has no parent either and comes back as it is.
  return folder.has_filename() || !folder.has_parent_path() ? folder : folder.parent_path();
}

Path holdingFolder(const Path& sourceFolder, const base::UUID& mergeID) {
  // With the separator left on, the parent of "/r/a/" would be "/r/a" and the holding folder would
  // land inside the source it is meant to hold.
  return withoutTrailingSeparator(sourceFolder).parent_path() / holdingParentName / mergeID.text();
}

bool isBookkeeping(const std::string& name) { return name == MergeManifest::fileName || name == folderMetadataName; }

void removeHoldingIfEmpty(const Path& holding) {
  auto names = files::listFolder(holding);
  // An empty folder passes this test too and is removed; one that cannot be listed is left alone.
  if (!names || !std::ranges::all_of(*names, isBookkeeping)) return;
  for (const auto& name : *names) (void)files::removeItem(holding / name);
  std::error_code ignored;
  // This removal is not recursive, so something that arrived after the listing makes it fail and
  // is not lost.
  std::filesystem::remove(holding, ignored);
  auto parent = holding.parent_path();
  auto left = files::listFolder(parent);
  if (left && left->empty()) std::filesystem::remove(parent, ignored);
}

bool newerFormat(const Path& recordFolder) {
  return isNewer(recordFolder / DetailsStore::fileName, FileKinds::recordingDetails().currentVersion) ||
         isNewer(recordFolder / TranscriptStore::fileName, FileKinds::transcript().currentVersion) ||
         isNewer(recordFolder / ResultStore::fileName, FileKinds::transcriptionResult().currentVersion);
}

std::int64_t bytesNeeded(const std::vector<Path>& recordFolders) {
  std::vector<RecordMerge::Source> sources;
  for (const auto& folder : recordFolders) {
    auto details = DetailsStore::read(folder);
    if (details && RecordMerge::hasUsableLength(*details)) sources.push_back({*details, {}, {}, folder});
  }
  double total = RecordMerge::totalLength(sources);
  std::int64_t needed = 0;
  std::int64_t conversion = 0;
  for (auto audio : RecordMerge::trackSources(sources)) {
    std::int64_t rate = RecordMerge::sampleRate(audio, sources);
    // Two bytes a frame plus a fixed 68 for each track: 10 s at 48000 gives 480000 * 2 + 68 =
    // 960068.
    needed += frames(total, rate) * 2 + 68;
    for (const auto& source : sources) {
      const auto& tracks = source.details.tracks;
      auto own = std::ranges::find_if(tracks, [&](const auto& t) { return t.source == audio; });
      if (own != tracks.end() && own->sampleRate != rate) {
        // The largest conversion counts, not the sum: sources of 10 s and 20 s, both converted to
        // 48000, need 1920000 bytes here.
        conversion = std::max(conversion, frames(source.details.length.value, rate) * 2);
      }
    }
  }
  for (const auto& source : sources) {
    needed += sizeOf(source.folder / "screen.mp4") + sizeOf(source.folder / "camera.mp4");
    for (const auto& image : source.details.images) needed += sizeOf(source.folder / "images" / image.fileName);
  }
  needed += conversion;
  return needed + needed / 10;
}

}  // namespace tallowmere::MergeFolders
