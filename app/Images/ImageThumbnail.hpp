#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/Images/ThumbnailCache.hpp"
#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// One image file shown at a size in points: a grey field until its picture is made, then the
// picture filling the field, its proportions kept (a host clips what overflows). The picture
// is asked of the cache at the size times the screen's scale; a load that ends after the view
// was given another file is dropped, so an earlier picture never replaces the one shown now.
class ImageThumbnail final : public QWidget {
 public:
  ImageThumbnail(Appearance appearance, QWidget* parent = nullptr, ThumbnailCache& cache = ThumbnailCache::shared());

  // The file to show (none: the grey field alone) at `points` on its longer side. Setting the
  // same file again reads it anew, so a file replaced on disk shows its new picture.
  void setFile(const std::optional<std::filesystem::path>& file, double points);

  const std::optional<std::filesystem::path>& file() const { return file_; }
  const QImage& picture() const { return picture_; }
  int pixels() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThumbnailCache& cache_;
  QColor ground_;
  std::optional<std::filesystem::path> file_;
  double points_ = 0;
  QImage picture_;
  std::uint64_t asked_ = 0;  // the load whose picture may still be shown
};

}  // namespace tallowmere::app
