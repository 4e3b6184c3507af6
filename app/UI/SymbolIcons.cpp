/*
 * Picks an icon for a symbol: the theme's icon under a fixed name if there is one, otherwise a
 * picture painted here. The drawing helpers share one 16 by 16 grid and expect a painter that is
 * already scaled, smoothed and without a pen. Those that stroke lines set their own pen.
 */
#include "app/UI/SymbolIcons.hpp"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tallowmere::app {
namespace {

// The side of the grid that all the coordinates below are measured on.
constexpr int symbolPoints = 16;

void drawPlay(QPainter& painter, const QColor& ink) {
  // Sets no pen, relying on the painter arriving without one; an outline would make the triangle
  // larger.
  painter.setBrush(ink);
  painter.drawPolygon(QPolygonF({QPointF(4.5, 2.5), QPointF(13, 8), QPointF(4.5, 13.5)}));
}

// A head and shoulders with a small question mark beside them: a voice still to be named.
void drawNameVoices(QPainter& painter, const QColor& ink) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(QPointF(6, 5), 2.5, 2.5);
  // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so this is the
  // upper half of the ellipse: shoulders rising from y 13 to y 9.
  painter.drawArc(QRectF(1.5, 9, 9, 8), 0, 180 * 16);
  QPainterPath mark;
  mark.moveTo(11, 4);
  mark.cubicTo(11, 1.5, 15, 1.5, 15, 4);
  mark.cubicTo(15, 5.5, 13, 5.8, 13, 7.5);
  painter.drawPath(mark);
  // The dot is a filled disc; with the pen still on, its radius of 0.9 would grow by half the
  // pen's width, to 1.6.
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawEllipse(QPointF(13, 10), 0.9, 0.9);
}

// A tray with an arrow leaving it upwards.
void drawExport(QPainter& painter, const QColor& ink) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 14), QPointF(13, 14), QPointF(13, 8)}));
  painter.drawLine(QPointF(8, 2), QPointF(8, 10));
  // The middle point is the shaft's upper end, so head and shaft meet at (8, 2).
  painter.drawPolyline(QPolygonF({QPointF(5, 5), QPointF(8, 2), QPointF(11, 5)}));
}

// A bin with its lid.
void drawTrash(QPainter& painter, const QColor& ink) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
  painter.drawLine(QPointF(6, 2), QPointF(10, 2));
  painter.drawPolyline(QPolygonF({QPointF(4, 4), QPointF(5, 14), QPointF(11, 14), QPointF(12, 4)}));
  painter.drawLine(QPointF(7, 7), QPointF(7, 11.5));
  painter.drawLine(QPointF(9, 7), QPointF(9, 11.5));
}

}  // namespace

// Each symbol returns from inside the switch; a new one needs a name here and a case in drawn().
const char* SymbolIcons::themeName(Symbol symbol) {
  switch (symbol) {
    case Symbol::play:
      return "media-playback-start";
    case Symbol::nameVoices:
      return "user-identity";
    case Symbol::exportRecord:
      return "document-send";
    case Symbol::trash:
      return "user-trash";
  }
  return "";
}

QIcon SymbolIcons::drawn(Symbol symbol, const QColor& ink) {
  QPixmap picture(symbolPoints * 2, symbolPoints * 2);
  // The picture has 32 by 32 pixels, and the ratio of 2 lets the helpers draw in 16 by 16 units.
  // It must be set before the painter opens, which takes its scale from the picture.
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  switch (symbol) {
    case Symbol::play:
      drawPlay(painter, ink);
      break;
    case Symbol::nameVoices:
      drawNameVoices(painter, ink);
      break;
    case Symbol::exportRecord:
      drawExport(painter, ink);
      break;
    case Symbol::trash:
      drawTrash(painter, ink);
      break;
  }
  // The painter must let go of the picture before the icon takes it.
  painter.end();
  return QIcon(picture);
}

QIcon SymbolIcons::of(Symbol symbol, const QColor& ink) {
  // A themed icon is returned as it is, so `ink` counts only for the drawn one.
  const QIcon themed = QIcon::fromTheme(QString::fromLatin1(themeName(symbol)));
  return themed.isNull() ? drawn(symbol, ink) : themed;
}

}  // namespace tallowmere::app
