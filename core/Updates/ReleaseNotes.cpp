/*
 * Keeps builds and their notes as a versioned record on disk and answers questions about them by
 * build number. A caller reads the record from a folder, merges further builds into it and writes
 * the result back. Merging returns a new value and leaves the old one alone, so nothing reaches
 * the disk until write is called on that result. The filters keep the stored order and do not
 * sort.
 */
#include "core/Updates/ReleaseNotes.hpp"

#include <algorithm>
#include <map>

#include "packages/formats/FileKind.hpp"
#include "packages/formats/RecordCoding.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {
namespace {

std::vector<ReleaseNotes::Build> releaseNotesWhere(const std::vector<ReleaseNotes::Build>& builds, auto keep) {
  std::vector<ReleaseNotes::Build> kept;
  std::ranges::copy_if(builds, std::back_inserter(kept), keep);
  return kept;
}

}  // namespace

MARLOWGATE_CODED_FIELDS(ReleaseNotes::Build, build, version, date, channel, notes)
MARLOWGATE_CODED_FIELDS(ReleaseNotes, builds)

const marlowgate::FileKind<ReleaseNotes>& ReleaseNotes::kind() {
  static const marlowgate::FileKind<ReleaseNotes> value("release-notes", 1);
  return value;
}

const std::vector<std::string>& ReleaseNotes::fieldPaths() { return marlowgate::listedPathsOnce<ReleaseNotes>(); }

ReleaseNotes ReleaseNotes::read(const std::filesystem::path& folder) {
  return marlowgate::VersionedFile::readRecord(folder / fileName, kind()).value_or(ReleaseNotes{});
}

void ReleaseNotes::write(const std::filesystem::path& folder, const base::UUID& userID) const {
  (void)marlowgate::VersionedFile::write(*this, folder / fileName, kind(), userID);
}

ReleaseNotes ReleaseNotes::merging(const std::vector<Build>& given) const {
  // The descending key order alone puts the highest build first in the result.
  std::map<std::int64_t, Build, std::greater<>> byBuild;
  // try_emplace keeps an entry already there, while insert_or_assign replaces it: stored 12, 10
  // with given 11, 12 becomes the given 12, then 11, 10.
  for (const auto& build : builds) byBuild.try_emplace(build.build, build);
  for (const auto& build : given) byBuild.insert_or_assign(build.build, build);
  ReleaseNotes merged;
  for (auto& [number, build] : byBuild) merged.builds.push_back(std::move(build));
  return merged;
}

std::vector<ReleaseNotes::Build> ReleaseNotes::newer(std::int64_t than) const {
  return releaseNotesWhere(builds, [&](const Build& build) { return build.build > than; });
}

std::vector<ReleaseNotes::Build> ReleaseNotes::installedAndEarlier(std::int64_t build) const {
  return releaseNotesWhere(builds, [&](const Build& each) { return each.build <= build; });
}

bool ReleaseNotes::isBeta(std::int64_t build) const {
  // A build that is not listed answers false, just like a release build.
  const auto found = std::ranges::find(builds, build, &Build::build);
  return found != builds.end() && found->channel == "beta";
}

}  // namespace tallowmere
