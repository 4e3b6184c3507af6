/*
 * Draws a small rounded badge holding a camera glyph and a line of text, in place of the label's
 * own painting. The base label still stores the text and font, which both the size hint and the
 * painting read back. The same leading, glyph and spacing constants drive width and drawing, so
 * the two have to change together.
 */
#include "app/Record/Video/StillMark.hpp"

#include <QPainter>
#include <QPainterPath>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

namespace {

constexpr int stillMarkLeading = 6;
constexpr int stillMarkTrailing = 8;
constexpr int stillMarkHeight = 20;
constexpr int stillMarkGlyph = 14;
constexpr int stillMarkSpacing = 5;

QFont stillMarkFont() { return Typography::weighted(Typography::subheadline(), QFont::DemiBold); }

// A camera's body and lens, in the mark's ink.
void stillMarkCamera(QPainter& painter, const QRectF& box, const QColor& ink) {
  painter.setPen(QPen(ink, 1.3));
  painter.setBrush(Qt::NoBrush);
  // In a 14 by 14 box the body is 10 wide and 7 high, which leaves 3.5 at the right for the lens.
  const QRectF body(box.left() + 0.5, box.top() + 3.5, box.width() - 4, box.height() - 7);
  painter.drawRoundedRect(body, 1.5, 1.5);
  painter.drawEllipse(body.center(), 2.2, 2.2);
  painter.setBrush(ink);
  painter.drawPolygon(QPolygonF({QPointF(body.right(), body.center().y()), QPointF(box.right(), body.top() + 0.5),
                                 QPointF(box.right(), body.bottom() - 0.5)}));
}

}  // namespace

StillMark::StillMark(const char* identifier, QWidget* parent) : QLabel(parent) {
  setObjectName(identifier);
  setTextFormat(Qt::PlainText);
  setFont(stillMarkFont());
}

void StillMark::setWords(const std::string& words, const std::string& label) {
  const QString shown = QString::fromStdString(words);
  if (text() != shown) setText(shown);
  // Qt tooltips detect rich text by themselves, so escaping keeps a label with angle brackets
  // literal.
  setToolTip(QString::fromStdString(label).toHtmlEscaped());
  setAccessibleName(QString::fromStdString(label));
  updateGeometry();
}

QSize StillMark::sizeHint() const {
  const int words = QFontMetrics(font()).horizontalAdvance(text());
  // Words 60 wide give 6 + 14 + 5 + 60 + 8 = 93 by 20.
  return {stillMarkLeading + stillMarkGlyph + stillMarkSpacing + words + stillMarkTrailing, stillMarkHeight};
}

void StillMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset centres the one pixel outline on whole pixels and keeps it from being cut
  // at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath ground;
  ground.addRoundedRect(box, 6, 6);
  painter.fillPath(ground, qColour(Palette::stillMarkGround, {}));
  painter.setPen(QPen(qColour(Palette::stillMarkHairline, {}), 1));
  painter.drawPath(ground);
  const QColor ink = qColour(Palette::stillMarkWords, {});
  const double middle = height() / 2.0;
  stillMarkCamera(painter, QRectF(stillMarkLeading, middle - stillMarkGlyph / 2.0, stillMarkGlyph, stillMarkGlyph),
                  ink);
  painter.setPen(ink);
  painter.setFont(font());
  const int left = stillMarkLeading + stillMarkGlyph + stillMarkSpacing;
  painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace tallowmere::app
