/*
 * Sorts the names of a drag into audio, images and the first of neither by their extension,
 * without opening a file.
 */
#include "core/Library/Media/DragKinds.hpp"

#include "core/Media/AudioImporter.hpp"

namespace tallowmere {

const std::set<std::string>& DragKinds::imageExtensions() {
  static const std::set<std::string> extensions{"png", "jpg", "jpeg", "heic", "tif", "tiff", "gif", "webp"};
  return extensions;
}

DragKinds DragKinds::of(const std::vector<std::string>& fileNames, bool imageData) {
  DragKinds kinds;
  // Image data counts only when there are no names; otherwise the flag is ignored.
  if (fileNames.empty()) {
    kinds.images = imageData ? 1 : 0;
    return kinds;
  }
  for (const auto& name : fileNames) {
    const std::string kind = AudioImporter::kindOf(name);
    // Audio is tested first, so a kind in both sets would count as audio.
    if (AudioImporter::acceptedExtensions().contains(kind))
      kinds.audioNames.push_back(name);
    else if (imageExtensions().contains(kind))
      ++kinds.images;
    else if (!kinds.otherName)
      kinds.otherName = name;
  }
  return kinds;
}

}  // namespace tallowmere
