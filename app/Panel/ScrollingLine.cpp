/*
 * Draws a line of text that, when too wide, rests for a pause and then runs left until a second
 * copy has taken the first one's place, over and over. No position is stored: offset() works it
 * out from the time since began_, and the timer only asks for repaints. follow() starts or stops
 * that timer, so it must run after any change to visibility, width, text, hover or reduced motion.
 */
#include "app/Panel/ScrollingLine.hpp"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "base/MonotonicSeconds.hpp"

namespace tallowmere::app {

ScrollingLine::ScrollingLine(Clock clock, QWidget* parent) : QWidget(parent), clock_(std::move(clock)) {
  if (!clock_) clock_ = base::monotonicSeconds;
  // The layout ignores the text's width, so a long title scrolls instead of pushing the panel
  // wider.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, [this] { update(); });
  began_ = now();
}

double ScrollingLine::now() const { return clock_(); }

void ScrollingLine::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  textWidth_ = QFontMetrics(font()).horizontalAdvance(text_);
  setAccessibleName(text_);
  updateGeometry();
  begin();
}

void ScrollingLine::setTextColour(const QColor& colour) {
  auto palette = this->palette();
  palette.setColor(QPalette::WindowText, colour);
  setPalette(palette);
}

void ScrollingLine::setReduceMotion(bool reduce) {
  if (reduce == reduceMotion_) return;
  reduceMotion_ = reduce;
  follow();
}

void ScrollingLine::setRestart(std::int64_t restart) {
  if (restart == restart_) return;
  restart_ = restart;
  begin();
}

bool ScrollingLine::scrolls() const { return textWidth_ > width(); }

double ScrollingLine::offset() const {
  if (hovering_ || reduceMotion_ || !scrolls()) return 0;
  const double cycle = textWidth_ + gap;
  // One period is the pause plus the time to travel a cycle. At its end the offset equals the
  // cycle, and the second copy, drawn at textWidth_ + gap - x, stands at 0 where the first began,
  // so the jump back to 0 does not show.
  const double period = cycle / speed + pause;
  const double t = std::fmod(now() - began_, period);
  return t <= pause ? 0 : std::min((t - pause) * speed, cycle);
}

QSize ScrollingLine::sizeHint() const { return {textWidth_, QFontMetrics(font()).height()}; }
QSize ScrollingLine::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void ScrollingLine::begin() {
  began_ = now();
  follow();
  update();
}

// The timer runs only while the text really moves.
void ScrollingLine::follow() {
  const bool moves = isVisible() && scrolls() && !hovering_ && !reduceMotion_;
  if (moves && !timer_.isActive()) timer_.start();
  if (!moves && timer_.isActive()) timer_.stop();
  const QString tip = scrolls() ? text_ : QString();
  if (toolTip() != tip) setToolTip(tip);
}

void ScrollingLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const auto metrics = painter.fontMetrics();
  const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
  if (!scrolls()) {
    painter.drawText(0, baseline, text_);
    return;
  }
  if (reduceMotion_) {
    painter.drawText(0, baseline, metrics.elidedText(text_, Qt::ElideRight, width()));
    return;
  }
  const double x = offset();
  painter.drawText(QPointF(-x, baseline), text_);
  painter.drawText(QPointF(textWidth_ + gap - x, baseline), text_);
}

void ScrollingLine::resizeEvent(QResizeEvent*) { follow(); }

void ScrollingLine::enterEvent(QEnterEvent*) {
  hovering_ = true;
  follow();
  update();
}

void ScrollingLine::leaveEvent(QEvent*) {
  hovering_ = false;
  // Hovering holds the text at its start, so leaving begins a new pause instead of jumping to
  // wherever the running clock would put it.
  begin();
}

void ScrollingLine::showEvent(QShowEvent*) { follow(); }
void ScrollingLine::hideEvent(QHideEvent*) { follow(); }

void ScrollingLine::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // The measured width belongs to the old font, and scrolls() depends on it.
    textWidth_ = QFontMetrics(font()).horizontalAdvance(text_);
    updateGeometry();
    follow();
  }
  QWidget::changeEvent(event);
}

}  // namespace tallowmere::app
