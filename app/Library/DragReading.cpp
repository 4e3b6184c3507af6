/*
 * Reads a drag's MIME data into local paths, into kinds judged from those paths' names, and into
 * image bytes for the model.
 */
#include "app/Library/DragReading.hpp"

#include <QMimeData>
#include <QUrl>

#include "app/Hosts/ImageDrop.hpp"

namespace tallowmere::app::DragReading {

std::vector<std::filesystem::path> localFiles(const QMimeData* mime) {
  std::vector<std::filesystem::path> files;
  if (!mime || !mime->hasUrls()) return files;
  // Web addresses are skipped, so the list can be empty even when the drag has URLs.
  for (const auto& url : mime->urls())
    if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
  return files;
}

DragKinds kinds(const QMimeData* mime) {
  std::vector<std::string> names;
  for (const auto& file : localFiles(mime)) names.push_back(file.filename().string());
  // Image data counts only when no local file was found, so a file dragged together with its
  // picture is not counted twice.
  return DragKinds::of(names, mime && names.empty() && ImageDrop::carriesImage(*mime));
}

std::vector<tallowmere::DroppedImage> images(const QMimeData& mime) {
  std::vector<tallowmere::DroppedImage> dropped;
  for (const auto& image : ImageDrop::readAll(mime))
    dropped.push_back({base::Bytes(image.data.begin(), image.data.end()), image.file});
  return dropped;
}

}  // namespace tallowmere::app::DragReading
