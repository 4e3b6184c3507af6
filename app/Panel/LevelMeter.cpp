/*
 * Draws a rounded track and a filled part over it whose width follows the value; a new value
 * repaints only when that width changes by a whole pixel.
 */
#include "app/Panel/LevelMeter.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/UI/QtColour.hpp"

namespace tallowmere::app {

LevelMeter::LevelMeter(Kind kind, Appearance appearance, QWidget* parent)
    : QWidget(parent), kind_(kind), appearance_(appearance) {
  setFixedHeight(3);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void LevelMeter::setValue(double value) {
  // NaN is unequal even to itself, so it would pass the equality test each time and has no width
  // to round to.
  if (std::isnan(value)) value = 0;
  if (value == value_) return;
  // At a width of 100, going from 0.501 to 0.502 stays at 50 pixels: the value is stored, but
  // nothing is repainted.
  const int before = filledWidth();
  value_ = value;
  if (filledWidth() != before) update();
}

int LevelMeter::filledWidth() const { return int(std::lround(width() * std::clamp(value_, 0.0, 1.0))); }

void LevelMeter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const double radius = height() / 2.0;
  painter.setBrush(qColour(Palette::quaternaryLabel, appearance_));
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
  const int filled = filledWidth();
  if (filled <= 0) return;
  painter.setBrush(qColour(kind_ == Kind::level ? Palette::label : Palette::accent, appearance_));
  painter.drawRoundedRect(QRectF(0, 0, filled, height()), radius, radius);
}

}  // namespace tallowmere::app
