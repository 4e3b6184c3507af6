#include "app/Sharing/SharingLine.hpp"

#include <QLabel>

#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"

namespace tallowmere::app {

QLabel* sharingLine(const QString& text, const QFont& font, const PaletteColour& colour, Appearance appearance,
                    const char* identifier, bool wraps) {
  auto* label = plainTextLabel(text, font, qColour(colour, appearance), nullptr, wraps);
  if (identifier) label->setObjectName(identifier);
  return label;
}

}  // namespace tallowmere::app
