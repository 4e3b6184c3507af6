#pragma once

class QColor;
class QPainter;
class QPainterPath;

namespace tallowmere::app {

// The edge of a place that takes a drop, one point wide and dashed: the records list's invitation
// and the outline over a transcript turn look alike.
void strokeDropEdge(QPainter& painter, const QPainterPath& edge, const QColor& colour);

}  // namespace tallowmere::app
