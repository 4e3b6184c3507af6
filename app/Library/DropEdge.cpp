/*
 * Strokes a path with a dashed pen and leaves that pen set on the painter.
 */
#include "app/Library/DropEdge.hpp"

#include <QPainter>
#include <QPainterPath>

namespace tallowmere::app {

void strokeDropEdge(QPainter& painter, const QPainterPath& edge, const QColor& colour) {
  QPen dashed(colour, 1);
  // Counted in pen widths: 5 drawn, then 4 blank.
  dashed.setDashPattern({5, 4});
  painter.setPen(dashed);
  painter.drawPath(edge);
}

}  // namespace tallowmere::app
