/*
 * Draws a filled circle in a widget as wide as the circle and as tall as one line.
 */
#include "app/Sharing/SharingDot.hpp"

#include <QPainter>

namespace tallowmere::app {

SharingDot::SharingDot(int diameter, QColor colour, int lineHeight, QWidget* parent)
    : QWidget(parent), diameter_(diameter), colour_(colour) {
  setFixedSize(diameter, lineHeight);
  setAccessibleName({});
  setFocusPolicy(Qt::NoFocus);
}

void SharingDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  // Dividing by 2.0 keeps the half: a diameter of 7 in a height of 20 starts at 6.5.
  painter.drawEllipse(QRectF(0, (height() - diameter_) / 2.0, diameter_, diameter_));
}

}  // namespace tallowmere::app
