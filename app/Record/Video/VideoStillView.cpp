/*
 * Paints a movie's first picture over its tile and fades it, with its mark, according to the time
 * shown. Playback changes and new times both lead to a refresh, which updates the picture and
 * tells the fade where it stands; showing the fade then sets opacities and runs the frame timer.
 * The clock and the reduced motion setting come from a replaceable motion object.
 */
#include "app/Record/Video/VideoStillView.hpp"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "app/Record/Video/StillMark.hpp"
#include "app/Record/Video/VideoTexts.hpp"
#include "app/UI/CentredPicture.hpp"
#include "base/MonotonicSeconds.hpp"
#include "core/Playback/VideoPlayback.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app {

namespace {

constexpr int stillMarkInset = 8;
constexpr int stillFadeFrameMilliseconds = 16;

}  // namespace

VideoStillView::VideoStillView(std::shared_ptr<VideoPlayback> playback, RecordedVideo video, bool marked,
                               const L10n::Strings& strings, QWidget* parent)
    : QWidget(parent),
      playback_(std::move(playback)),
      strings_(strings),
      marked_(marked),
      motion_{base::monotonicSeconds, [] { return platform::currentDesktopLook().reduceMotion; }} {
  // Clicks pass through the picture to what lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  mark_ = new StillMark(video == RecordedVideo::camera ? "library.camera.still.mark" : "library.video.still.mark",
                        parentWidget());
  mark_->hide();
  markFade_ = new QGraphicsOpacityEffect(mark_);
  mark_->setGraphicsEffect(markFade_);
  frames_.setInterval(stillFadeFrameMilliseconds);
  connect(&frames_, &QTimer::timeout, this, &VideoStillView::showFade);
  observation_ = playback_->observe([this] { refresh(); });
  refresh();
}

void VideoStillView::setMotion(Motion motion) {
  motion_ = std::move(motion);
  showFade();
}

void VideoStillView::setShown(double seconds) {
  if (shown_ == seconds) return;
  shown_ = seconds;
  refresh();
}

StillLook VideoStillView::look() const {
  // Without a usable picture the fade is given no time, even if the playback reports one.
  return fade_.look(image_.isNull() ? std::nullopt : imageTime_, playback_->showsImage(), marked_, motion_.clock());
}

void VideoStillView::refresh() {
  const auto& first = playback_->firstImage();
  const auto time = first ? playback_->firstImageTime() : std::nullopt;
  // The picture is converted only when its time changes, not at every step of the playhead.
  if (time != imageTime_) {
    imageTime_ = time;
    // An image built on outside bytes doesn't own them, so the copy lets it outlive the playback's
    // buffer. Each row is four bytes a pixel: 640 pixels take 2560.
    image_ =
        time ? QImage(first->rgba.data(), first->width, first->height, first->width * 4, QImage::Format_RGBA8888).copy()
             : QImage();
    if (time) mark_->setWords(VideoTexts::stillMark(strings_, *time), VideoTexts::stillLabel(strings_, *time));
  }
  // The fade has to learn the new time before it is shown, as the look is computed from what it
  // was last told.
  fade_.follow(image_.isNull() ? std::nullopt : imageTime_, shown_, motion_.clock(), motion_.reduceMotion);
  showFade();
}

void VideoStillView::showFade() {
  const double now = motion_.clock();
  const auto shown = look();
  if (shown.image != paintedImage_) {
    paintedImage_ = shown.image;
    update();
  }
  // The mark is the tile's child over this layer, so its tooltip gets the pointer.
  markFade_->setOpacity(shown.mark);
  mark_->setVisible(shown.mark > 0 && isVisible());
  if (shown.mark > 0) placeMark();
  // The timer runs only during a fade in a visible view; the first tick after the fade ends stops
  // it.
  if (fade_.moving(now) && isVisible()) {
    if (!frames_.isActive()) frames_.start();
  } else {
    frames_.stop();
  }
}

void VideoStillView::placeMark() {
  mark_->resize(mark_->sizeHint());
  // The mark is placed in the parent's coordinates. Qt's bottom is one less than the true edge: a
  // view 200 high at top 0 has 199, so a mark 20 high goes to 199 + 1 - 8 - 20 = 172.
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
  frames_.stop();
  // The mark is a sibling, not a child, so hiding this view would leave it on screen.
  mark_->hide();
}

void VideoStillView::paintEvent(QPaintEvent*) {
  const double opacity = look().image;
  if (opacity <= 0) return;
  QPainter painter(this);
  painter.setOpacity(opacity);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The picture keeps its proportions, so bands beside or above it may stay unpainted.
  painter.drawImage(centredScaledIn(QSizeF(image_.size()), QSizeF(size()), Qt::KeepAspectRatio), image_);
}

}  // namespace tallowmere::app
