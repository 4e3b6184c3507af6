#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tallowmere {

// What a drag over the library window carries, judged by the file names alone.
struct DragKinds {
  std::vector<std::string> audioNames;   // files the audio importer accepts, in drag order
  std::int64_t images = 0;               // image files; 1 for image data without a file
  std::optional<std::string> otherName;  // the first file that is neither

  // "png", "jpg", "jpeg", "heic", "tif", "tiff", "gif", "webp".
  static const std::set<std::string>& imageExtensions();

  // `fileNames`: the last path components of the dragged files; `imageData`: whether the drag
  // carries image data and no file.
  static DragKinds of(const std::vector<std::string>& fileNames, bool imageData);
  bool operator==(const DragKinds&) const = default;
};

}  // namespace tallowmere
