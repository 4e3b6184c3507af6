#pragma once

class QColor;
class QPainter;
class QRect;

namespace tallowmere::app {

// A box with rounded corners over `area`, its outline half a pixel inside it so that an edge of
// one pixel falls sharp on the pixels: filled, and with an edge of `edgeWidth` in the second form.
void paintRoundedBox(QPainter& painter, const QRect& area, double radius, const QColor& fill);
void paintRoundedBox(QPainter& painter, const QRect& area, double radius, const QColor& fill, const QColor& edge,
                     double edgeWidth = 1);

}  // namespace tallowmere::app
