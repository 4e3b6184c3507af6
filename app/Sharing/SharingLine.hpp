#pragma once

#include <QString>

#include "core/Appearance/Colour.hpp"

class QFont;
class QLabel;

namespace tallowmere {
class PaletteColour;
}

namespace tallowmere::app {

// A line of plain words in a sharing view, wrapping unless `wraps` is false.
QLabel* sharingLine(const QString& text, const QFont& font, const PaletteColour& colour, Appearance appearance,
                    const char* identifier = nullptr, bool wraps = true);

}  // namespace tallowmere::app
