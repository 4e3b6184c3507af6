/*
 * Paints a device kind as line art on a transparent pixmap, in one ink and with no fill. The three
 * helpers draw in grid units, and deviceSymbol sets up the scale and pen they rely on.
 */
#include "app/Settings/Account/DeviceSymbol.hpp"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace tallowmere::app::settings {
namespace {

// Drawn on a 20-point square.
constexpr qreal deviceSymbolGrid = 20.0;

void drawDeviceComputer(QPainter& painter) {
  painter.drawRoundedRect(QRectF(4, 4, 12, 8.5), 1.2, 1.2);
  painter.drawLine(QPointF(1.5, 15.5), QPointF(18.5, 15.5));
}

void drawDevicePhone(QPainter& painter) {
  painter.drawRoundedRect(QRectF(6, 2, 8, 16), 2, 2);
  painter.drawLine(QPointF(9, 15.5), QPointF(11, 15.5));
}

void drawDeviceGlobe(QPainter& painter) {
  painter.drawEllipse(QPointF(10, 10), 7.5, 7.5);
  painter.drawEllipse(QPointF(10, 10), 3.2, 7.5);
  painter.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
}

}  // namespace

QPixmap deviceSymbol(DeviceKind kind, const QColor& ink, int points, qreal pixelRatio) {
  // The pixmap is sized in device pixels: 20 points at a ratio of 2 make 40 by 40.
  QPixmap picture(QSize(points, points) * pixelRatio);
  picture.setDevicePixelRatio(pixelRatio);
  // A new pixmap's contents are undefined until filled.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen scales with the grid: at 30 points the factor is 1.5, so the 1.5 line becomes 2.25
  // points wide.
  painter.scale(points / deviceSymbolGrid, points / deviceSymbolGrid);
  painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  switch (kind) {
    case DeviceKind::computer:
      drawDeviceComputer(painter);
      break;
    case DeviceKind::phone:
      drawDevicePhone(painter);
      break;
    case DeviceKind::web:
      drawDeviceGlobe(painter);
      break;
  }
  return picture;
}

}  // namespace tallowmere::app::settings
