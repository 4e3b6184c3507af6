#include "app/Record/Video/VideoView.hpp"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "app/UI/CentredPicture.hpp"
#include "core/Playback/VideoPlayback.hpp"

namespace tallowmere::app {

VideoView::VideoView(std::shared_ptr<VideoPlayback> playback, QWidget* parent)
    : QWidget(parent), playback_(std::move(playback)) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  frames_ = playback_->observeFrames([this] { takeFrame(); });
  takeFrame();
}

VideoView::~VideoView() { playback_->forgetBox(this); }

void VideoView::takeFrame() {
  auto frame = playback_->frame();
  if (frame == frame_) return;
  frame_ = std::move(frame);
  // The image only points at the frame's bytes, which `frame_` keeps alive.
  image_ = frame_ && frame_->width > 0
               ? QImage(frame_->bgra.data(), frame_->width, frame_->height, frame_->width * 4, QImage::Format_RGB32)
               : QImage();
  if (!image_.isNull()) image_.setDevicePixelRatio(devicePixelRatioF());
  update();
}

void VideoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) askForBox();
}

// Only a view on screen has pictures scaled for it.
void VideoView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  askForBox();
}

void VideoView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  playback_->forgetBox(this);
}

void VideoView::askForBox() {
  const double ratio = devicePixelRatioF();
  playback_->setBox(this, {int(std::lround(width() * ratio)), int(std::lround(height() * ratio))});
}

void VideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (image_.isNull()) return;
  // Pictures come in this view's size; only while a larger view shows the same movie are they
  // brought down here.
  const QSizeF picture = image_.deviceIndependentSize();
  const QSizeF drawn = picture.width() <= width() && picture.height() <= height()
                           ? picture
                           : picture.scaled(QSizeF(QWidget::size()), Qt::KeepAspectRatio);
  painter.drawImage(centredIn(drawn, QSizeF(size())), image_);
}

}  // namespace tallowmere::app
