/*
 * Draws two triangles whose corners are worked out from the clock at each paint, so the timer
 * carries no progress of its own and only asks for repaints. It runs while the widget is visible
 * and motion is not reduced; showing, hiding and a new look each bring it back in line with that.
 */
#include "app/UI/LoadingMark.hpp"

#include <QPainter>
#include <array>
#include <chrono>
#include <cmath>

#include "app/UI/QtColour.hpp"
#include "core/App/LoadingSequence.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app {
namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDate = 978'307'200;
// About 62 repaints a second (1000 / 16 = 62.5).
constexpr int kFrameMilliseconds = 16;

void fill(QPainter& painter, const GlyphTriangle& face, double scale, const QColor& colour) {
  const std::array<QPointF, 3> points{QPointF(face[0].x * scale, face[0].y * scale),
                                      QPointF(face[1].x * scale, face[1].y * scale),
                                      QPointF(face[2].x * scale, face[2].y * scale)};
  painter.setBrush(colour);
  painter.drawPolygon(points.data(), int(points.size()), Qt::WindingFill);
}

}  // namespace

double LoadingMark::secondsSinceReferenceDate() {
  using namespace std::chrono;
  // The system clock counts from 1970, so a count of 978,307,201.5 seconds comes out as 1.5.
  return duration<double>(system_clock::now().time_since_epoch()).count() - kReferenceDate;
}

// The side is the size rounded to whole pixels, so 15.5 gives 16. The timer is only set up here;
// showEvent() starts it.
LoadingMark::LoadingMark(const L10n::Strings& strings, double size, platform::DesktopLook look, QWidget* parent,
                         Clock clock)
    : QWidget(parent), side_(int(std::lround(size))), look_(look), clock_(std::move(clock)) {
  setFixedSize(side_, side_);
  setObjectName("loading.mark");
  setAccessibleName(QString::fromStdString(strings.words(L10n::busy)));
  frames_.setInterval(kFrameMilliseconds);
  connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void LoadingMark::setLook(platform::DesktopLook look) {
  look_ = look;
  // Reduced motion may have been switched on or off. The repaint is asked for separately because a
  // stopped timer would not bring the new colours to the screen.
  updateAnimation();
  update();
}

void LoadingMark::paintEvent(QPaintEvent*) {
  const auto faces = LoadingSequence::faces(look_.reduceMotion ? 0 : clock_());
  // Corners are given on a side of 100: in a 32-pixel mark the scale is 0.32, and x = 50 lands on
  // pixel 16.
  const double scale = width() / 100.0;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The large face is drawn last, so it covers the small one where they overlap.
  fill(painter, faces.small, scale, qColour(Palette::markSmallFace, look_.appearance));
  fill(painter, faces.large, scale, qColour(Palette::markLargeFace, look_.appearance));
}

void LoadingMark::showEvent(QShowEvent*) { updateAnimation(); }

void LoadingMark::hideEvent(QHideEvent*) { frames_.stop(); }

void LoadingMark::updateAnimation() {
  if (isVisible() && !look_.reduceMotion) {
    // Calling start() on a running timer would begin its interval again and delay the next frame.
    if (!frames_.isActive()) frames_.start();
  } else {
    frames_.stop();
  }
}

}  // namespace tallowmere::app
