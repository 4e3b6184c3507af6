/*
 * Paints the status picture from scratch on each call: a transparent square, the two filled
 * triangles of the glyph, then the mark of the state over them. The triangles come from GlyphSweep
 * in design units and the marks are laid out in eighteenths of the side, so both scale with the
 * size asked for. No state is kept between calls.
 */
#include "app/Shell/StatusGlyph.hpp"

#include <QPainter>
#include <QPainterPath>

#include "core/App/GlyphSweep.hpp"

namespace tallowmere::app::StatusGlyph {
namespace {

// A point of the 100-unit design square, with a margin of one eighteenth of the icon.
QPointF place(const GlyphPoint& point, double size) {
  // At 64 pixels a unit is about 3.56: design point 0 lands at 3.56 and point 100 at 17 units,
  // about 60.4, which leaves one unit free on either side.
  const double unit = size / 18.0;
  return {(0.16 * point.x + 1) * unit, (0.16 * point.y + 1) * unit};
}

void fillTriangle(QPainter& painter, const GlyphTriangle& triangle, double size) {
  QPainterPath path;
  path.moveTo(place(triangle[0], size));
  path.lineTo(place(triangle[1], size));
  path.lineTo(place(triangle[2], size));
  path.closeSubpath();
  painter.fillPath(path, painter.brush());
}

void drawMark(QPainter& painter, StatusIcon icon, double size) {
  const double unit = size / 18.0;
  switch (icon) {
    case StatusIcon::paused:
      painter.drawRect(QRectF(11.5 * unit, 1 * unit, 2 * unit, 6 * unit));
      painter.drawRect(QRectF(15 * unit, 1 * unit, 2 * unit, 6 * unit));
      break;
    case StatusIcon::needsNames:
      painter.drawEllipse(QRectF(12 * unit, 1 * unit, 5 * unit, 5 * unit));
      break;
    case StatusIcon::transcribing:
      // The lines start at 1, 3.2 and 5.4 units and are one unit high, so the last ends at 6.4.
      for (int line = 0; line < 3; ++line) painter.drawRect(QRectF(11 * unit, (1 + 2.2 * line) * unit, 6 * unit, unit));
      break;
    case StatusIcon::recording:
    case StatusIcon::idle:
      break;
  }
}

}  // namespace

QImage draw(StatusIcon icon, double sweepPosition, int size, QColor colour) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // Only a recording uses the caller's position; the other states rest at 0.
  const auto faces = GlyphSweep::faces(icon == StatusIcon::recording ? sweepPosition : 0);
  fillTriangle(painter, faces.first, size);
  fillTriangle(painter, faces.second, size);
  drawMark(painter, icon, size);
  return image;
}

}  // namespace tallowmere::app::StatusGlyph
