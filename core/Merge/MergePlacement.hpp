#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/Merge/MergeBuild.hpp"
#include "core/Merge/MergeManifest.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

class Trash;

// A step of a merge at which a failure can be made to happen, to show what each failure leaves.
struct MergeStep {
  enum class Kind { moveAside, build, moveIn, store };
  Kind kind = Kind::build;
  std::int64_t index = 0;  // for `moveAside`: which source, in the order given
  bool operator==(const MergeStep&) const = default;
};

// Where a merge has got to on disk, told as it gets there. Every point is one a quit or crash
// can leave behind; launch recovery settles each.
enum class MergeStage { built, manifestsWritten, movedIn, sourceAside, placed };

// One source of a placed merge: its home in the recordings folder and where it waits meanwhile.
struct MergeSource {
  base::UUID id;
  std::filesystem::path folder;
  std::filesystem::path aside;
  bool operator==(const MergeSource&) const = default;
};

// A merge whose merged folder is in the recordings folder with every source aside.
struct PlacedMerge {
  std::filesystem::path mergedFolder;
  std::vector<MergeSource> sources;
  double length = 0;  // seconds
  MergeManifest manifest;
};
using MergeOutcome = std::expected<PlacedMerge, MergeFailure>;

struct MergeRequest {
  std::vector<std::pair<base::UUID, std::filesystem::path>> folders;  // the sources, earliest row first
  std::filesystem::path recordings;  // where the merged folder goes: the earliest source's parent
  base::UUID mergeID;
  base::UUID mergedID;
  base::UUID userID;
  Timestamp now;
};

struct MergeTools {
  Trash& trash;
  VideoJoiner& videos;
  std::optional<MergeStep> failing;
  std::function<void(std::int64_t)> progress = [](std::int64_t) {};
  std::function<void(MergeStage)> reached = [](MergeStage) {};
};

// Reads the sources, builds the merged record in the first source's holding folder, writes
// "merge.json" into every holding folder, moves the merged folder in and the sources aside. A
// failure leaves the recordings folder as it was (a source whose home was taken meanwhile stays
// aside, with the manifest, for the next launch). Blocking file work: never on the main thread.
MergeOutcome buildAndPlace(const MergeRequest& request, MergeTools tools);

// Writes the merge's manifest into each holding folder again, saying whether the merge is
// committed: committing makes it final on disk before the store is told, and an undo takes that
// back before it moves anything. False when a manifest could not be written.
[[nodiscard]] bool markCommitted(PlacedMerge& merge, bool committed);

// Puts every source whose home is free back from aside; when all are back, the merged folder
// (if any) goes to the Trash. True when every source is back. Errors are ignored.
bool rollBack(const std::optional<std::filesystem::path>& merged, const std::vector<MergeSource>& sources,
              Trash& trash);

}  // namespace tallowmere
