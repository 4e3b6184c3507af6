#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace tallowmere::app {

// One image the person dropped on the program or pasted into it: the bytes of an image file, and
// the file it was read from when it came as a file.
struct DroppedImage {
  QByteArray data;
  std::optional<std::filesystem::path> file;
  bool operator==(const DroppedImage&) const = default;
};

// Reads the images of a drop or a paste: image files (local regular files whose type is an image,
// by name or else by content), else image data (converted to PNG). A file larger than
// `maximumBytes` is passed over unread, as are folders, devices, pipes and files that cannot be
// read; the callers judge what they receive.
namespace ImageDrop {

inline constexpr std::int64_t maximumBytes = 50'000'000;

// The types a drop target registers for.
QStringList types();
// Whether the content is an image: its first file is an image file, or, without files, it holds
// image data.
bool carriesImage(const QMimeData& data);
// Every image, files in their order; empty when nothing could be read. With files on it, image
// data is not tried.
std::vector<DroppedImage> readAll(const QMimeData& data);
// The bytes of one image: the first file's when it is an image file, else the image data.
std::optional<QByteArray> read(const QMimeData& data);

}  // namespace ImageDrop

// A drop target for images: accepts a drag that carries one, hands each image it reads to
// `onImage`, and tells `onDragOver` while an acceptable drag is over it (the owner draws any
// highlight). Draws nothing itself.
class ImageDropView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageDropView(QWidget* parent = nullptr);

 signals:
  void imageDropped(const QByteArray&);
  void draggedOver(bool);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace tallowmere::app
