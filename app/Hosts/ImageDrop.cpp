/*
 * Decides whether dragged or pasted data holds an image and gets its bytes, with a drop widget
 * built on top. Local files take precedence: raw picture data is considered only when the data
 * names no local file. ImageDropView makes the lighter check when a drag enters and reads the
 * bytes only on the drop, so a drag it welcomed can still be refused at the end.
 */
#include "app/Hosts/ImageDrop.hpp"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include "app/UI/CopyDrop.hpp"

namespace tallowmere::app {
namespace ImageDrop {
namespace {

// Addresses that aren't local are left out, so data with only web links gives an empty list and
// the callers turn to its picture data.
std::vector<std::filesystem::path> localFiles(const QMimeData& data) {
  std::vector<std::filesystem::path> files;
  for (const auto& url : data.urls())
    if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
  return files;
}

// A regular file (a link to one counts) no larger than the cap.
bool isReadableSize(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  const auto size = std::filesystem::file_size(file, error);
  return !error && size <= std::uintmax_t(maximumBytes);
}

bool isImageFile(const std::filesystem::path& file) {
  if (!isReadableSize(file)) return false;
  static const QMimeDatabase types;
  const auto name = QString::fromStdString(file.string());
  // The name is tried first, as that needs no look inside the file; the content is examined only
  // if the name doesn't say image. So "photo.png" passes by its name alone, and a picture without
  // an extension passes by its content.
  auto type = types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  if (!type.name().startsWith("image/")) type = types.mimeTypeForFile(name, QMimeDatabase::MatchContent);
  return type.name().startsWith("image/");
}

// Reads at most the cap and one byte more, so a file that grew meanwhile is still refused.
std::optional<QByteArray> contents(const std::filesystem::path& file) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  auto bytes = in.read(maximumBytes + 1);
  if (bytes.size() > maximumBytes) return std::nullopt;
  return bytes;
}

// Raw picture data is encoded as PNG, whereas a file's bytes are handed on in the format they
// have.
std::optional<QByteArray> imageData(const QMimeData& data) {
  if (!data.hasImage()) return std::nullopt;
  const auto image = qvariant_cast<QImage>(data.imageData());
  if (image.isNull()) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  return png;
}

}  // namespace

QStringList types() { return {"text/uri-list", "image/png", "image/tiff", "application/x-qt-image"}; }

// Looks at the first local file only, the same choice read() makes, so the answer on entering and
// the drop concern the same item.
bool carriesImage(const QMimeData& data) {
  const auto files = localFiles(data);
  if (!files.empty()) return isImageFile(files.front());
  return data.hasImage();
}

std::vector<DroppedImage> readAll(const QMimeData& data) {
  std::vector<DroppedImage> images;
  const auto files = localFiles(data);
  // Skips what isn't an image or can't be read and keeps the order: photo.png, notes.txt and
  // scan.jpg give the first and the third.
  for (const auto& file : files)
    if (isImageFile(file))
      if (auto bytes = contents(file)) images.push_back({*bytes, file});
  // Tests the files found, not the images read, so a lone notes.txt gives an empty result even if
  // picture data came with it.
  if (!files.empty()) return images;
  if (auto png = imageData(data)) images.push_back({*png, std::nullopt});
  return images;
}

std::optional<QByteArray> read(const QMimeData& data) {
  const auto files = localFiles(data);
  if (!files.empty()) return isImageFile(files.front()) ? contents(files.front()) : std::nullopt;
  return imageData(data);
}

}  // namespace ImageDrop

ImageDropView::ImageDropView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

void ImageDropView::dragEnterEvent(QDragEnterEvent* event) {
  const bool carriesImage = event->mimeData() && ImageDrop::carriesImage(*event->mimeData());
  answerCopyDrop(*event, carriesImage);
  if (carriesImage) emit draggedOver(true);
}

void ImageDropView::dragLeaveEvent(QDragLeaveEvent* event) {
  QWidget::dragLeaveEvent(event);
  emit draggedOver(false);
}

void ImageDropView::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the dragged-over state ends here, whether or not the
  // read succeeds.
  emit draggedOver(false);
  auto bytes = event->mimeData() ? ImageDrop::read(*event->mimeData()) : std::nullopt;
  // Answered after reading, so the source hears of an accepted copy only when there are bytes to
  // pass on.
  answerCopyDrop(*event, bytes.has_value());
  if (bytes) emit imageDropped(*bytes);
}

}  // namespace tallowmere::app
