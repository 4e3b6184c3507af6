#pragma once

#include <filesystem>
#include <vector>

#include "core/Library/Media/DragKinds.hpp"
#include "core/Library/Media/DroppedImage.hpp"

class QMimeData;

namespace tallowmere::app {

// What the library window's drop targets read of a drag, for the library's drag model
// (`LibraryDrops`), which decides what may drop where.
namespace DragReading {

// The local files the drag carries, in its order.
std::vector<std::filesystem::path> localFiles(const QMimeData* mime);
// The kinds of what is dragged, judged by the files' names; image data without files counts as
// one image.
DragKinds kinds(const QMimeData* mime);
// The images of a drop, read as the model takes them.
std::vector<tallowmere::DroppedImage> images(const QMimeData& mime);

}  // namespace DragReading
}  // namespace tallowmere::app
