#pragma once

#include <QDialog>
#include <filesystem>
#include <vector>

class QLabel;

namespace tallowmere::app {

// The images of a record shown full size, one at a time, each with its caption: the arrow keys
// move through them, Space and Escape close. Each file's size is read from its header before the
// image is decoded; an image too large to decode safely, or unreadable, shows no picture.
class ImagePreview final : public QDialog {
  Q_OBJECT

 public:
  struct Item {
    std::filesystem::path file;
    QString caption;  // plain text
  };
  // Larger images are not decoded.
  static constexpr qint64 largestPixelCount = 100'000'000;

  ImagePreview(std::vector<Item> items, std::size_t first, QWidget* parent = nullptr);

  std::size_t current() const { return current_; }
  bool showsPicture() const;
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
