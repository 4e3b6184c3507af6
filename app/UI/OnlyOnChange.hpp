#pragma once

#include <string>
#include <utility>

class QLabel;
class QString;
class QWidget;

namespace tallowmere::app {

// Setters that touch a widget only when what it shows changes: a beat of the clock or a model
// notice that repeats what is on screen then costs no relayout and no repaint.

// Shows or hides `widget` (as it would stand were its parent shown).
void showIf(QWidget* widget, bool shown);
// Sets a label's words, core's UTF-8 or Qt's own.
void setTextIf(QLabel* label, const QString& text);
void setTextIf(QLabel* label, const std::string& words);

// The setter of a widget that paints what it holds: keeps the new value and asks for a repaint.
template <typename Widget, typename Value>
void repaintOnChange(Widget& widget, Value& shown, Value value) {
  if (value == shown) return;
  shown = std::move(value);
  widget.update();
}

}  // namespace tallowmere::app
