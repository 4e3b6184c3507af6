#include "app/Record/Video/VideoStillView.hpp"

#include <QPainter>

#include "app/Record/Video/StillMark.hpp"
#include "app/Record/Video/VideoTexts.hpp"
#include "core/Playback/VideoPaneGeometry.hpp"
#include "core/Playback/VideoPlayback.hpp"

namespace tallowmere::app {

namespace {

constexpr int stillMarkInset = 8;

}  // namespace

VideoStillView::VideoStillView(std::shared_ptr<VideoPlayback> playback, RecordedVideo video, bool marked,
                               const L10n::Strings& strings, QWidget* parent)
    : QWidget(parent), playback_(std::move(playback)), strings_(strings), marked_(marked) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  mark_ = new StillMark(video == RecordedVideo::camera ? "library.camera.still.mark" : "library.video.still.mark",
                        parentWidget());
  mark_->hide();
  observation_ = playback_->observe([this] { refresh(); });
  refresh();
}

void VideoStillView::setShown(double seconds) {
  if (shown_ == seconds) return;
  shown_ = seconds;
  refresh();
}

void VideoStillView::refresh() {
  const auto& first = playback_->firstImage();
  const auto time = first ? playback_->firstImageTime() : std::nullopt;
  if (time != imageTime_) {
    imageTime_ = time;
    image_ = time ? QImage(first->rgba.data(), first->width, first->height, first->width * 4,
                           QImage::Format_RGBA8888)
                        .copy()
                  : QImage();
    if (time) mark_->setWords(VideoTexts::stillMark(strings_, *time), VideoTexts::stillLabel(strings_, *time));
  }
  const auto still = VideoPaneGeometry::still(image_.isNull() ? std::nullopt : time, playback_->showsImage(), shown_,
                                              marked_);
  if (still.image != picture_) {
    picture_ = still.image;
    update();
  }
  // The mark is the tile's child over this layer, so its tooltip gets the pointer.
  mark_->setVisible(still.mark && isVisible());
  if (still.mark) placeMark();
}

void VideoStillView::placeMark() {
  mark_->resize(mark_->sizeHint());
  mark_->move(geometry().left() + stillMarkInset, geometry().bottom() + 1 - stillMarkInset - mark_->height());
  mark_->raise();
}

void VideoStillView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeMark();
}

void VideoStillView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void VideoStillView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  mark_->hide();
}

void VideoStillView::paintEvent(QPaintEvent*) {
  if (!picture_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF drawn = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  painter.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), image_);
}

}  // namespace tallowmere::app
