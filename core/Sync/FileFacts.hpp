#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Formats/FileHead.hpp"
#include "core/Sync/RecordingFileNames.hpp"

namespace tallowmere {

// What a record document says about itself, as the sync passes look at it.
struct FileFacts {
  enum class Role { details, transcript };

  std::string kind;
  std::int64_t formatVersion = 0;
  std::string createdAt;
  std::string updatedAt;
  std::vector<FileHead::ImageHead> images;
  bool completed = false;
  std::optional<std::string> recordState;
  bool readsAsDetails = false;                           // details role only: decodes as recording details
  std::vector<RecordingFileNames::File> recordingFiles;  // the files those details promise
  bool isImported = false;                               // the details carry an imported-file block

  // The facts of a head; the details role decodes its bytes as recording details too.
  static FileFacts of(const FileHead& head, Role role);

  bool operator==(const FileFacts&) const = default;
};

}  // namespace tallowmere
