/*
 * Paints one line of text shortened to the widget's current width, working the shortening out anew
 * at each paint instead of storing it.
 */
#include "app/UI/ElidedLabel.hpp"

#include <QPainter>

namespace tallowmere::app {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent), colour_(palette().color(QPalette::WindowText)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setToolTip(text.toHtmlEscaped());
  setAccessibleName(text);
  // The size hint follows the text, so the layout has to ask for it again; a repaint alone would
  // keep the old width.
  updateGeometry();
  update();
}

void ElidedLabel::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text_, Qt::ElideMiddle, width()); }

QSize ElidedLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()}; }
// Four ellipsis widths whatever the text, so a long path does not raise the minimum width.
QSize ElidedLabel::minimumSizeHint() const {
  return {fontMetrics().horizontalAdvance("…") * 4, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(colour_);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

}  // namespace tallowmere::app
