#pragma once

#include <QString>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QFont;
class QLabel;

namespace tallowmere {
class PaletteColour;
}

namespace tallowmere::app {

// A line of plain words in a sharing view, wrapping unless `wraps` is false.
QLabel* sharingLine(const QString& text, const QFont& font, const PaletteColour& colour, Appearance appearance,
                    const char* identifier = nullptr, bool wraps = true);
// The line saying that a sharing act failed, hidden until one does.
QLabel* sharingFailureLine(const L10n::Strings& strings, Appearance appearance, const char* identifier);

}  // namespace tallowmere::app
