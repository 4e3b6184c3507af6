#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "packages/formats/CodingDeclarations.hpp"

namespace tallowmere {

// The program's own copy of the release notes of every build the update feed has listed, kept in
// "release-notes.json" in the data folder. Each read of the feed merges its builds in, so the file
// gathers every build ever seen; the update and release-notes windows read it, and it tells whether
// the running build is a beta build.
struct ReleaseNotes {
  struct Build {
    std::int64_t build = 0;
    std::string version;
    std::string date;     // "2026-03-04" in UTC; empty when the feed gave none
    std::string channel;  // "beta" for beta builds, "release" when the feed names none
    std::string notes;    // Markdown; empty when the feed had none
    bool operator==(const Build&) const = default;
  };

  static constexpr std::string_view fileName = "release-notes.json";
  // "release-notes", version 1.
  static const marlowgate::FileKind<ReleaseNotes>& kind();
  static const std::vector<std::string>& fieldPaths();

  // Empty notes when the file is missing or cannot be read, whatever the reason.
  static ReleaseNotes read(const std::filesystem::path& folder);
  // A failure to write is dropped (a newer file is never replaced).
  void write(const std::filesystem::path& folder, const base::UUID& userID) const;

  // Every build by number, highest first: the given ones replace stored ones of the same number
  // (the later of two given wins; of two stored, the first).
  ReleaseNotes merging(const std::vector<Build>& given) const;
  std::vector<Build> newer(std::int64_t than) const;
  std::vector<Build> installedAndEarlier(std::int64_t build) const;
  // The first entry of that number says "beta", exactly.
  bool isBeta(std::int64_t build) const;

  std::vector<Build> builds;  // as written: newest first, each build once
  bool operator==(const ReleaseNotes&) const = default;
};

void decode(marlowgate::ObjectReader& in, ReleaseNotes::Build& build);
void encode(marlowgate::ObjectWriter& out, const ReleaseNotes::Build& build);
void decode(marlowgate::ObjectReader& in, ReleaseNotes& notes);
void encode(marlowgate::ObjectWriter& out, const ReleaseNotes& notes);

}  // namespace tallowmere
