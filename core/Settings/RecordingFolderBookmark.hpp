#pragma once

#include <array>
#include <vector>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"

namespace tallowmere {

// One chosen recordings folder: "current" receives new recordings (the store writes one, first
// in the list); "earlier" ones are still looked in while they may hold recordings.
struct RecordingFolderBookmark {
  enum class Role { current, earlier };
  Role role = Role::current;
  base::Bytes bookmark;
  bool operator==(const RecordingFolderBookmark&) const = default;
};

// The settings' list of chosen folders, read and written whole. Its order is the order of the scan.
class RecordingFolderList {
 public:
  virtual ~RecordingFolderList() = default;
  // A missing or unreadable list reads as empty.
  virtual std::vector<RecordingFolderBookmark> read() const = 0;
  // An empty list removes the setting.
  virtual void write(const std::vector<RecordingFolderBookmark>& folders) = 0;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordingFolderBookmark::Role> {
  using E = tallowmere::RecordingFolderBookmark::Role;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::current, "current"}, {E::earlier, "earlier"}});
};
