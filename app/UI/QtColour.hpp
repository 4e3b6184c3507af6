#pragma once

#include <QColor>

#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

inline QColor qColour(Colour colour) { return QColor::fromRgbF(colour.red, colour.green, colour.blue, colour.alpha); }

// The palette colour as the given appearance draws it.
inline QColor qColour(const PaletteColour& colour, Appearance appearance) {
  return qColour(colour.resolve(appearance));
}

}  // namespace tallowmere::app
