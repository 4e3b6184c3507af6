#include "app/UI/ColourMark.hpp"

#include <QPainter>

namespace tallowmere::app {

ColourMark::ColourMark(QColor colour, int side, Shape shape, QWidget* parent)
    : QWidget(parent), colour_(colour), shape_(shape) {
  setFixedSize(side, side);
}

void ColourMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  if (shape_ == Shape::dot)
    painter.drawEllipse(rect());
  else
    painter.drawRoundedRect(QRectF(rect()), 1.5, 1.5);
}

}  // namespace tallowmere::app
