/*
 * Paints a dashed rounded outline along the widget's edge, with a sentence on a filled label at
 * the bottom right. showOver() stores the sentence, places the widget and shows it; paintEvent()
 * derives the label's size from the sentence.
 */
#include "app/Library/DropOutline.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "app/Library/DropEdge.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

DropOutline::DropOutline(Appearance appearance, QWidget* parent) : QWidget(parent), appearance_(appearance) {
  setObjectName("library.drop.image.invitation");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
}

void DropOutline::showOver(const QRect& area, const QString& sentence) {
  sentence_ = sentence;
  // The area is in the parent's coordinates.
  setGeometry(area);
  setAccessibleName(sentence);
  // Siblings created later would otherwise lie over the outline.
  raise();
  show();
  update();
}

void DropOutline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = qColour(Palette::accent, appearance_);
  QPainterPath outline;
  // Half a unit inwards keeps the whole width of the one-wide line inside the widget.
  outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  strokeDropEdge(painter, outline, accent);
  const QFont font = Typography::weighted(Typography::subheadline(), QFont::Medium);
  const QFontMetrics metrics(font);
  const QSize size(metrics.horizontalAdvance(sentence_) + 8, metrics.height() + 2);
  // Ends 4 short of the right and bottom edges: in a widget of 300 by 200, a label of 100 by 18
  // starts at 196, 178.
  const QRect label(QPoint(width() - 4 - size.width(), height() - 4 - size.height()), size);
  painter.fillRect(label, qColour(Palette::windowBackground, appearance_));
  painter.setFont(font);
  painter.setPen(accent);
  painter.drawText(label, Qt::AlignCenter, sentence_);
}

}  // namespace tallowmere::app
