#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallowmere {

// One look at a record folder: the folder's own identity and times, and the names in it with
// their kinds, from a single listing. A scan walks thousands of these folders at every launch, so
// each question it asks of one (is it a real folder, is its details a real file, are its tracks
// there, did a crash leave temporaries, what is its stamp) is answered from this look rather than
// by asking the file system again per name.
class RecordFolderListing {
 public:
  using Path = std::filesystem::path;
  // What an entry is as the folder lists it; links are never followed.
  enum class Kind { file, folder, link, other };

  // Nothing when `folder` is not a real folder (a link, a file, gone) or cannot be listed.
  static std::optional<RecordFolderListing> of(const Path& folder);

  const Path& folder() const { return folder_; }
  std::optional<Kind> kindOf(std::string_view name) const;
  // A plain file under that name: not a link, not a folder or pipe.
  bool hasFile(std::string_view name) const { return kindOf(name) == Kind::file; }
  bool holdsTemporaries() const;
  // Every entry with its kind, by name.
  const std::vector<std::pair<std::string, Kind>>& entries() const { return entries_; }
  // The folder's own part of its stamp (`FolderStamp`), taken before it was listed.
  const std::string& ownStampEntry() const { return ownStampEntry_; }

 private:
  RecordFolderListing() = default;

  Path folder_;
  std::string ownStampEntry_;
  std::vector<std::pair<std::string, Kind>> entries_;  // by name
};

}  // namespace tallowmere
