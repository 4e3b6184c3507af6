// Running a merge on disk: build beside the sources, commit the plan to "merge.json", then move.
#include "core/Merge/MergePlacement.hpp"

#include <algorithm>

#include "base/FolderSync.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Merge/MergeFolders.hpp"
#include "core/Merge/MergeManifest.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {
namespace {

using Path = std::filesystem::path;
namespace files = base::files;
using Failed = std::unexpected<MergeFailure>;

// One source without readable details or a usable length fails the whole read, since a merge must
// not silently drop a record. A missing transcript or result is allowed and stays empty. The list
// keeps the order of the request.
std::optional<std::vector<RecordMerge::Source>> readSources(const MergeRequest& request) {
  std::vector<RecordMerge::Source> sources;
  for (const auto& [id, folder] : request.folders) {
    auto details = DetailsStore::read(folder);
    if (!details || !RecordMerge::hasUsableLength(*details)) return std::nullopt;
    auto transcript = marlowgate::VersionedFile::read(folder / TranscriptStore::fileName, FileKinds::transcript());
    sources.push_back({std::move(*details), transcript ? std::optional(std::move(transcript->record)) : std::nullopt,
                       ResultStore::read(folder), folder});
  }
  return sources;
}

// Takes the building folder away and every holding folder left with nothing but its manifest.
void undoBuild(const Path& building, const std::vector<Path>& holdings) {
  (void)files::removeItem(building);
  for (const auto& holding : holdings) MergeFolders::removeHoldingIfEmpty(holding);
}

}  // namespace

// Judges each source by what is on disk after the attempt, not by what the move returned, so a
// source that was already home counts as back and the call can be repeated. One source that stays
// aside does not stop the others from being tried.
bool rollBack(const std::optional<Path>& merged, const std::vector<MergeSource>& sources, Trash& trash) {
  bool allBack = true;
  for (const auto& source : sources) {
    if (files::exists(source.aside) && !files::exists(source.folder)) {
      (void)files::moveWithoutReplacing(source.aside, source.folder);
    }
    allBack = allBack && !files::exists(source.aside) && files::exists(source.folder);
  }
  // While a source is still aside the merged folder stays, as it may be the only place in the
  // recordings folder that shows that recording.
  if (!allBack) return false;
  if (merged && files::exists(*merged)) (void)trash.trash(*merged);
  return true;
}

// Committing first flushes the parent folders on both sides of each move and gives up, with the
// manifest unchanged, if one flush fails. Taking a commit back skips the flushes and goes straight
// to the manifests.
bool markCommitted(PlacedMerge& merge, bool committed) {
  // The moves reach the disk before the manifest says they are final.
  bool written = !committed || base::files::syncFolder(merge.mergedFolder.parent_path()).has_value();
  for (const auto& source : merge.sources) {
    if (!committed) break;
    written = written && base::files::syncFolder(source.folder.parent_path()) &&
              base::files::syncFolder(source.aside.parent_path());
  }
  if (!written) return false;
  merge.manifest.committed = committed;
  for (const auto& source : merge.sources) {
    // The write stands before "&& written" so that each holding folder gets its manifest even
    // after an earlier write failed.
    written = merge.manifest.write(source.aside.parent_path() / MergeManifest::fileName).has_value() && written;
  }
  return written;
}

// Runs in a fixed order: read, plan, build, write the manifests, move the merged folder in, move
// the sources aside. Up to the move in, a failure only has the build to undo; after it, rollBack
// has to return sources as well. The merge comes back uncommitted, and markCommitted makes it
// final.
MergeOutcome buildAndPlace(const MergeRequest& given, MergeTools tools) {
  MergeRequest request = given;
  // The file name of each folder is used below to name its place aside, and a trailing separator
  // would make that name empty.
  for (auto& [id, folder] : request.folders) folder = MergeFolders::withoutTrailingSeparator(folder);
  auto failingAt = [&](MergeStep::Kind kind, std::int64_t index = 0) {
    return tools.failing && tools.failing->kind == kind && tools.failing->index == index;
  };
  auto read = readSources(request);
  if (!read || read->empty()) return Failed(MergeFailure::files);
  // Building goes by this order, while holdings, manifest ids and placed sources follow
  // request.folders, whose indexes must match those of holdings.
  auto sources = RecordMerge::ordered(*read);
  const auto& first = sources.front();

  // Sources none of which was transcribed yet (each waits for a route) make a record that waits
  // in their place, with no working result or transcript of its own.
  auto result = RecordMerge::result(sources, base::UUID::random(), request.mergedID, request.now);

  // The name is free now but could be taken during the build; the move in does not replace, so
  // that case ends as a failure.
  auto name = RecordingFolderName::freeName(first.details.startedAt, [&](const std::string& candidate) {
    return files::exists(request.recordings / candidate);
  });
  std::vector<Path> holdings;
  for (const auto& [id, folder] : request.folders)
    holdings.push_back(MergeFolders::holdingFolder(folder, request.mergeID));
  Path building = MergeFolders::holdingFolder(first.folder, request.mergeID) / MergeFolders::buildingName;

  RecordMerge::BuildInput input;
  input.userID = request.userID;
  std::map<base::UUID, std::string> imageFileNames;
  // Each image gets its new id and file name here once, and both the details and the copying use
  // them, so the record's list and its files match.
  for (const auto& source : sources) {
    for (const auto& image : source.details.images) {
      auto newID = base::UUID::random();
      input.imageIDs[image.id] = newID;
      imageFileNames[newID] = RecordMerge::imageFileName(newID, image.fileName);
    }
  }
  if (result) {
    input.transcript =
        RecordMerge::transcript(sources, base::UUID::random(), request.mergedID, result->id, request.now);
  }
  input.details = RecordMerge::details(sources, request.mergedID, request.now, input.imageIDs, imageFileNames);
  // Moved only now because the transcript above needs the result's id.
  input.result = std::move(result);

  auto fail = [&](MergeFailure failure) {
    undoBuild(building, holdings);
    return Failed(failure);
  };
  Path made = building / name;
  if (!files::makeFolders(made)) return fail(MergeFailure::files);
  if (auto built = RecordMerge::build(sources, made, input, tools.videos, tools.progress); !built) {
    return fail(built.error());
  }
  if (failingAt(MergeStep::Kind::build)) return fail(MergeFailure::files);
  tools.reached(MergeStage::built);

  // The manifest starts uncommitted, so a run cut short from here on is rolled back unless the
  // store has retired the sources.
  MergeManifest manifest{request.mergedID, name, {}};
  for (const auto& [id, folder] : request.folders) manifest.sourceIDs.push_back(id);
  // All manifests are on disk before the first move, so whatever is moved can be traced to its
  // merge at the next launch.
  for (const auto& holding : holdings) {
    if (!files::makeFolders(holding) || !manifest.write(holding / MergeManifest::fileName)) {
      return fail(MergeFailure::files);
    }
  }
  tools.reached(MergeStage::manifestsWritten);

  Path merged = request.recordings / name;
  if (failingAt(MergeStep::Kind::moveIn) || !files::moveWithoutReplacing(made, merged))
    return fail(MergeFailure::files);
  (void)files::removeItem(building);
  tools.reached(MergeStage::movedIn);

  std::vector<MergeSource> placed;
  for (std::size_t i = 0; i < request.folders.size(); ++i) {
    const auto& [id, folder] = request.folders[i];
    MergeSource source{id, folder, holdings[i] / folder.filename()};
    if (failingAt(MergeStep::Kind::moveAside, std::int64_t(i)) || !files::moveWithoutReplacing(folder, source.aside)) {
      // Here placed holds just the sources already moved: if the third fails, the first two go
      // back and the third never left.
      rollBack(merged, placed, tools.trash);
      // A holding folder whose source could not go home is not empty and so keeps its manifest.
      for (const auto& holding : holdings) MergeFolders::removeHoldingIfEmpty(holding);
      return Failed(MergeFailure::files);
    }
    placed.push_back(source);
    tools.reached(MergeStage::sourceAside);
  }
  tools.reached(MergeStage::placed);
  return PlacedMerge{merged, placed, input.details.length.value, manifest};
}

}  // namespace tallowmere
