/*
 * Both forms build one shared path, so the fill and the edge follow the same outline.
 */
#include "app/UI/RoundedBox.hpp"

#include <QPainter>
#include <QPainterPath>

namespace tallowmere::app {
namespace {

// An area 10 wide at 0 gives an outline from 0.5 to 9.5; a one-pixel pen centred there covers
// exactly 0 to 1 and 9 to 10.
QPainterPath roundedBoxPath(const QRect& area, double radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  return path;
}

}  // namespace

void paintRoundedBox(QPainter& painter, const QRect& area, double radius, const QColor& fill) {
  painter.fillPath(roundedBoxPath(area, radius), fill);
}

void paintRoundedBox(QPainter& painter, const QRect& area, double radius, const QColor& fill, const QColor& edge,
                     double edgeWidth) {
  const QPainterPath path = roundedBoxPath(area, radius);
  painter.fillPath(path, fill);
  painter.setPen(QPen(edge, edgeWidth));
  // Otherwise drawPath would fill the box again with the painter's brush.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace tallowmere::app
