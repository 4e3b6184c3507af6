/*
 * Draws one image file, scaled to cover the widget, over a faint ground. setFile() starts a load
 * from the thumbnail cache and its callback stores the picture, which paintEvent() draws; the
 * counter asked_ ties each callback to the setFile() call that began it.
 */
#include "app/Images/ImageThumbnail.hpp"

#include <QPainter>

#include "app/UI/CentredPicture.hpp"
#include "app/UI/QtColour.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

ImageThumbnail::ImageThumbnail(Appearance appearance, QWidget* parent, ThumbnailCache& cache)
    : QWidget(parent), cache_(cache) {
  QColor ground = qColour(Palette::separator, appearance);
  // Scales the alpha the colour already has: 0.2 would become 0.07.
  ground.setAlphaF(ground.alphaF() * 0.35f);
  ground_ = ground;
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Drops the fraction: 33 points at a scale of 1.25 are 41 pixels.
int ImageThumbnail::pixels() const { return int(points_ * devicePixelRatioF()); }

void ImageThumbnail::setFile(const std::optional<std::filesystem::path>& file, double points) {
  file_ = file;
  points_ = points;
  // Counted up even when there is no file, so a load still under way cannot fill a field that was
  // emptied since.
  const std::uint64_t asked = ++asked_;
  picture_ = {};
  update();
  if (!file_) return;
  cache_.load(ThumbnailCache::keyOf(*file_, pixels()), this, [this, asked](const QImage& image) {
    if (asked != asked_) return;  // a later address is shown now
    picture_ = image;
    update();
  });
}

void ImageThumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ground_);
  if (picture_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Filling the field, the proportions kept, centred: the host clips what lies outside.
  painter.drawImage(centredScaledIn(QSizeF(picture_.size()), QSizeF(size()), Qt::KeepAspectRatioByExpanding), picture_);
}

}  // namespace tallowmere::app
