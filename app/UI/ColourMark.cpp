/*
 * Fixes its size once, at construction, and paints one filled shape, centred vertically, from the
 * values kept then.
 */
#include "app/UI/ColourMark.hpp"

#include <QPainter>
#include <algorithm>

namespace tallowmere::app {

ColourMark::ColourMark(QColor colour, int side, Shape shape, QWidget* parent, int lineHeight)
    : QWidget(parent), colour_(colour), side_(side), shape_(shape) {
  setFixedSize(side, std::max(side, lineHeight));
}

void ColourMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  // Dividing by 2.0 keeps half pixels: an 8-pixel mark in a 17-pixel line starts at y = 4.5.
  const QRectF mark(0, (height() - side_) / 2.0, side_, side_);
  if (shape_ == Shape::dot)
    painter.drawEllipse(mark);
  else
    painter.drawRoundedRect(mark, 1.5, 1.5);
}

}  // namespace tallowmere::app
