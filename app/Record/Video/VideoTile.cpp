/*
 * Stacks a movie, its first picture, a line of words and a button in one black widget that has no
 * layout. The owner calls showState with what should be seen; that sets the children's visibility
 * and then runs place, which a resize runs too, so position and stacking are worked out in one
 * spot. A click on the button goes out through the openWindow callback.
 */
#include "app/Record/Video/VideoTile.hpp"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "app/Record/Video/VideoStillView.hpp"
#include "app/Record/Video/VideoView.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

constexpr int tileButtonInset = 8;
constexpr int tileButtonSize = 30;

// Two arrows pointing out of opposite corners, white on a dim circle: open larger.
QIcon openWindowFace() {
  // Twice the button's size with a ratio of 2: the drawing below uses 30 by 30 coordinates while
  // 60 by 60 pixels lie behind them.
  QPixmap face(QSize(tileButtonSize, tileButtonSize) * 2);
  face.setDevicePixelRatio(2);
  // A new pixmap holds undefined contents, which would otherwise show in the corners outside the
  // circle.
  face.fill(Qt::transparent);
  QPainter painter(&face);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 115));
  painter.drawEllipse(QRectF(0, 0, tileButtonSize, tileButtonSize));
  painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawLine(QPointF(10, 20), QPointF(20, 10));
  painter.drawPolyline(QPolygonF({QPointF(10, 15), QPointF(10, 20), QPointF(15, 20)}));
  painter.drawPolyline(QPolygonF({QPointF(15, 10), QPointF(20, 10), QPointF(20, 15)}));
  return QIcon(face);
}

}  // namespace

VideoTile::VideoTile(RecordedVideo video, bool small, std::shared_ptr<VideoPlayback> playback,
                     const L10n::Strings& strings, QWidget* parent)
    : QWidget(parent), video_(video), small_(small) {
  setObjectName(video == RecordedVideo::screen ? "library.video.tile.screen" : "library.video.tile.camera");
  // Qt clears no background under this attribute, so paintEvent has to cover the whole rect
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  movie_ = new VideoView(playback, this);
  still_ = new VideoStillView(playback, video, !small, strings, this);
  line_ = plainTextLabel({}, Typography::callout(), this);
  line_->setAlignment(Qt::AlignCenter);
  line_->setStyleSheet("QLabel { color: white; background: rgba(0, 0, 0, 153); border-radius: 7px; padding: 10px; }");
  line_->hide();
  open_ = new QToolButton(this);
  const std::string words = VideoTexts::openWindowWords(strings, video);
  open_->setObjectName(video == RecordedVideo::screen ? "library.video.openWindow" : "library.camera.openWindow");
  // A tooltip reads text that looks like HTML as rich text, hence the escaping; the accessible
  // name is plain.
  open_->setToolTip(QString::fromStdString(words).toHtmlEscaped());
  open_->setAccessibleName(QString::fromStdString(words));
  open_->setAutoRaise(true);
  open_->setIcon(openWindowFace());
  open_->setIconSize(QSize(tileButtonSize, tileButtonSize));
  open_->setFixedSize(tileButtonSize, tileButtonSize);
  open_->setStyleSheet("QToolButton { border: none; padding: 0; background: transparent; }");
  connect(open_, &QToolButton::clicked, this, [this] {
    // Tested at the click, so the owner may set the callback after construction; calling an empty
    // std::function would throw.
    if (openWindow) openWindow();
  });
}

void VideoTile::showState(const Shown& shown) {
  // A hidden movie view withdraws its box from the playback and asks for one again when shown, so
  // no pictures are scaled for a missing movie's tile.
  movie_->setVisible(!shown.missing);
  still_->setVisible(!shown.missing);
  open_->setVisible(!shown.missing);
  still_->setShown(shown.still);
  line_->setVisible(shown.line.has_value());
  if (shown.line) {
    const QString words = QString::fromStdString(shown.line->words);
    if (line_->text() != words) line_->setText(words);
    line_->setObjectName(QString::fromStdString(shown.line->identifier));
  }
  // Comes last because place reads the line's visibility and its new words.
  place();
}

void VideoTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void VideoTile::place() {
  movie_->setGeometry(rect());
  still_->setGeometry(rect());
  // isVisibleTo leaves out whether the tile itself is on screen, so the line is placed even before
  // the tile is first shown.
  if (line_->isVisibleTo(this)) {
    // A tile 400 wide gives room 380, so a line that wants 500 gets 380 and starts at x 10. Below
    // a width of 60 the floor of 40 holds.
    const int room = std::max(40, width() - 20);
    const QSize wanted = line_->sizeHint();
    const int lineWidth = std::min(wanted.width(), room);
    // heightForWidth is -1 for a label that does not wrap; the hint's height serves then.
    const int lineHeight = line_->heightForWidth(lineWidth) > 0 ? line_->heightForWidth(lineWidth) : wanted.height();
    line_->setGeometry((width() - lineWidth) / 2, (height() - lineHeight) / 2, lineWidth, lineHeight);
    line_->raise();
  }
  open_->move(width() - tileButtonInset - open_->width(), tileButtonInset);
  // Raised after the line, so the button stays clickable where the two overlap.
  open_->raise();
}

void VideoTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

}  // namespace tallowmere::app
