#pragma once

#include <QByteArray>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace tallowmere::app::reports {

// One dropped item: the image bytes (absent for a file that is not of an image type, is not a
// regular file, is over the drop size cap or cannot be read), the file's name (empty for image
// data without a file), and the media type its extension names (absent when none is known or for
// image data without a file). An image file over the cap carries its size instead of its bytes.
struct ReportDroppedFile {
  std::optional<QByteArray> data;
  std::string name;
  std::optional<std::string> type;
  std::optional<std::int64_t> unreadBytes;
  bool operator==(const ReportDroppedFile&) const = default;
};

// The view under the whole report window that takes drops of pictures. Files are checked (regular
// files under the drop cap) and read on a worker; their list comes back on the main thread, in the
// drop's order, while the view still exists. A drop without files hands on the image data the
// drop carries. Draws nothing itself.
class ReportDropView final : public QWidget {
  Q_OBJECT

 public:
  explicit ReportDropView(QWidget* parent = nullptr);

  // Asked at the start of every drag; false refuses it.
  std::function<bool()> accepts = [] { return true; };

  // Whether a drag's content can be taken: local files, or image data.
  static bool canTake(const QMimeData& data);
  // Reads the drop and calls `then` with the list (at once for image data, later for files, on the
  // main thread and only while `receiver` exists). False when the drop holds nothing usable.
  static bool read(const QMimeData& data, QObject* receiver, std::function<void(std::vector<ReportDroppedFile>)> then);
  // One file as the drop reads it; blocks on the disk.
  static ReportDroppedFile readFile(const std::string& path);

 signals:
  // A drop's items, in the drop's order, once they are read.
  void filesDropped(const std::vector<tallowmere::app::reports::ReportDroppedFile>& files);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace tallowmere::app::reports
