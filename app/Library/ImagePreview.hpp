#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The images of a record shown full size, one at a time, each with its caption: the arrow keys
// move through them, Space and Escape close. Each file's size is read from its header before the
// image is decoded; an image too large to decode safely, or unreadable, shows no picture.
class ImagePreview final : public QDialog {
  Q_OBJECT
  // The tests' way to its parts (app/Library/tests/LibraryViewParts.hpp).
  friend class ImagePreviewParts;

 public:
  struct Item {
    std::filesystem::path file;
    QString caption;  // plain text
  };
  // What the preview moves through when an image is opened, and where it starts.
  struct Opening {
    std::vector<Item> items;
    std::size_t first = 0;
  };
  // Larger images are not decoded.
  static constexpr qint64 largestPixelCount = 100'000'000;

  // The open record's images whose files are there, in the record's order, each captioned with its
  // kind and when it was taken, starting at `image`. None when no record is open or `image` is not
  // one of its images on disk: then nothing opens.
  static std::optional<Opening> opening(const LibraryModel& library, const L10n::Strings& strings,
                                        const base::UUID& image);

  ImagePreview(std::vector<Item> items, std::size_t first, QWidget* parent = nullptr);

  std::size_t current() const { return current_; }
  QString caption() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showItem(std::size_t index);
  void placePicture();

  std::vector<Item> items_;
  std::size_t current_ = 0;
  QImage image_;
  QLabel* picture_;
  QLabel* caption_;
};

}  // namespace tallowmere::app
