#pragma once

#include <utility>

namespace tallowmere::app {

// The setter of a widget that paints what it holds: it keeps the new value and asks for a repaint
// only when the value differs from the one shown, so a model that says the same again costs nothing.
template <typename Widget, typename Value>
void repaintOnChange(Widget& widget, Value& shown, Value value) {
  if (value == shown) return;
  shown = std::move(value);
  widget.update();
}

}  // namespace tallowmere::app
