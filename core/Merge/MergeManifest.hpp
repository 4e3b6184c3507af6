#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// "merge.json", the same in every holding folder of one merge: what the merge makes and of what.
// A plain JSON object, no envelope; launch recovery trusts nothing else of a merge cut short.
struct MergeManifest {
  static constexpr const char* fileName = "merge.json";

  base::UUID mergedID;
  std::string mergedFolderName;       // the merged record's folder in its recordings folder
  std::vector<base::UUID> sourceIDs;  // earliest first
  // Set once every source is aside and the merge is kept: from then on the merge is final, whatever
  // the record store says; the store follows. Absent (false) in a manifest written while building.
  bool committed = false;

  // None when the file is missing, not JSON, lacks a key, or names the merged folder with anything
  // but one plain file name.
  static std::optional<MergeManifest> read(const std::filesystem::path& file);
  std::string encoded() const;
  // Replaces the file atomically and flushes it and its folder before returning.
  [[nodiscard]] base::files::FileResult<void> write(const std::filesystem::path& file) const;

  bool operator==(const MergeManifest&) const = default;
};

}  // namespace tallowmere
