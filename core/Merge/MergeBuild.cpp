// Filling the merged record's folder: tracks, videos, images, then the documents.
#include "core/Merge/MergeBuild.hpp"

#include <algorithm>

#include "base/FileLocks.hpp"
#include "base/Files.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Merge/TrackJoin.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

// The switch has no default, so a compiler can warn when a new failure is added without a word.
// The return after it covers a value that matches no enumerator.
marlowgate::FixedText causeWord(MergeFailure failure) {
  switch (failure) {
    case MergeFailure::audio:
      return "audio";
    case MergeFailure::video:
      return "video";
    case MergeFailure::images:
      return "images";
    case MergeFailure::files:
      return "files";
    case MergeFailure::store:
      return "store";
  }
  return "files";
}

namespace RecordMerge {
namespace {

using Path = std::filesystem::path;
using Failed = std::unexpected<MergeFailure>;

// The pointer to member lets one body serve the screen and the camera, whose details may differ in
// type. Each source adds a stretch, even one without a kept video: with lengths 10, 5 and 20 s and
// no video in the second, the joiner gets file, none, file and still learns of the 5 s between
// them.
template <typename Video>
std::expected<void, MergeFailure> joinVideo(const std::vector<Source>& sources,
                                            std::optional<Video> RecordingDetails::*which, const char* fileName,
                                            const Path& into, VideoJoiner& videos) {
  std::vector<VideoJoiner::Stretch> stretches;
  for (const auto& source : sources) {
    const auto& video = source.details.*which;
    bool present = video && video->isKept();
    stretches.push_back(
        {present ? std::optional(source.folder / fileName) : std::nullopt, source.details.length.value});
  }
  if (!videos.join(stretches, into / fileName)) return Failed(MergeFailure::video);
  return {};
}

std::expected<void, MergeFailure> copyImages(const std::vector<Source>& sources,
                                             const std::map<base::UUID, base::UUID>& ids, const Path& into) {
  auto destination = into / "images";
  for (const auto& source : sources) {
    for (const auto& image : source.details.images) {
      auto newID = ids.find(image.id);
      // An image that was given no new id is not part of the merged details, so its file is left
      // behind.
      if (newID == ids.end()) continue;
      auto from = source.folder / "images" / image.fileName;
      // A listed image whose file is gone is skipped and does not fail the merge; a copy that goes
      // wrong does.
      if (!base::files::exists(from)) continue;
      if (!base::files::makeFolders(destination)) return Failed(MergeFailure::images);
      std::error_code error;
      std::filesystem::copy_file(from, destination / imageFileName(newID->second, image.fileName), error);
      if (error) return Failed(MergeFailure::images);
    }
  }
  return {};
}

std::expected<void, MergeFailure> writeDocuments(const BuildInput& input, const Path& into) {
  if (input.result) {
    base::FileLocks locks;
    ResultStore store(locks, into, input.userID, [](const TranscriptionResult&, const Path&) {});
    if (!store.write(*input.result)) return Failed(MergeFailure::files);
  }
  if (input.transcript) {
    auto written = marlowgate::VersionedFile::write(*input.transcript, into / TranscriptStore::fileName,
                                                    FileKinds::transcript(), input.userID);
    if (!written) return Failed(MergeFailure::files);
  }
  // The details are written in any case, and last; the result and transcript come first, and only
  // when the input has them.
  if (!DetailsStore::write(input.details, into, input.userID)) return Failed(MergeFailure::files);
  return {};
}

}  // namespace

std::string imageFileName(const base::UUID& newID, const std::string& oldName) {
  auto extension = Path(oldName).extension().string();
  // The extension includes its dot, so "a.png" gives the id plus ".png", while "a." yields just
  // "." and is dropped, as is the empty extension of "a".
  return extension.size() > 1 ? newID.text() + extension : newID.text();
}

std::expected<void, MergeFailure> build(const std::vector<Source>& given, const Path& into, const BuildInput& input,
                                        VideoJoiner& videos, const std::function<void(std::int64_t)>& progress) {
  // Checked before anything is written, so an unusable length leaves the folder untouched.
  if (!std::ranges::all_of(given, [](const Source& s) { return hasUsableLength(s.details); })) {
    return Failed(MergeFailure::files);
  }
  // Tracks, videos and images all go by this one order, whatever order the caller gave, so that
  // sound and picture line up in time.
  auto sources = ordered(given);
  for (auto audio : trackSources(sources)) {
    auto joined = joinTrack(audio, sources, sampleRate(audio, sources), into / trackFileName(audio));
    if (!joined) return joined;
  }
  // The merged details decide whether a video is made, so the folder and its details agree on
  // which videos exist.
  if (input.details.screen) {
    if (auto joined = joinVideo(sources, &RecordingDetails::screen, "screen.mp4", into, videos); !joined) return joined;
  }
  if (input.details.camera) {
    if (auto joined = joinVideo(sources, &RecordingDetails::camera, "camera.mp4", into, videos); !joined) return joined;
  }
  if (auto copied = copyImages(sources, input.imageIDs, into); !copied) return copied;
  // Three sources give the calls 1, 2, 3 in one run after the joining, not one call as each source
  // is done.
  for (std::int64_t joined = 1; joined <= std::int64_t(sources.size()); ++joined) progress(joined);
  return writeDocuments(input, into);
}

}  // namespace RecordMerge
}  // namespace tallowmere
