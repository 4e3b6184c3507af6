/*
 * Builds labels in steps that keep outside words literal, and recolours words through the widget's
 * palette.
 */
#include "app/UI/PlainLabel.hpp"

#include <QLabel>

namespace tallowmere::app {

QLabel* plainTextLabel(const QString& text, const QFont& font, QWidget* parent, bool wraps) {
  auto* label = new QLabel(parent);
  // Set before the text: under QLabel's default format, words such as "<b>Hi</b>" would be taken
  // as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wraps);
  label->setFont(font);
  label->setText(text);
  return label;
}

QLabel* plainTextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent, bool wraps) {
  auto* label = plainTextLabel(text, font, parent, wraps);
  setWordsColour(label, colour);
  return label;
}

// Edits a copy of the current palette, so its other colours stay. No colour group is named, so
// disabled words get the same colour.
void setWordsColour(QWidget* widget, const QColor& colour) {
  auto palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace tallowmere::app
