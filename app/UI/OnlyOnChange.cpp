/*
 * Compares with what the widget already holds and calls Qt's setter only when the two differ.
 */
#include "app/UI/OnlyOnChange.hpp"

#include <QLabel>
#include <QWidget>

#include "app/UI/QtText.hpp"

namespace tallowmere::app {

// Under a hidden parent isVisible() is false for every child; asking relative to the parent tells
// whether the child itself is hidden.
void showIf(QWidget* widget, bool shown) {
  if (widget->isVisibleTo(widget->parentWidget()) != shown) widget->setVisible(shown);
}

void setTextIf(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

void setTextIf(QLabel* label, const std::string& words) { setTextIf(label, qText(words)); }

}  // namespace tallowmere::app
