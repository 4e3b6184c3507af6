#include "app/Sharing/SharingLine.hpp"

#include <QLabel>

#include "app/UI/QtColour.hpp"

namespace tallowmere::app {

QLabel* sharingLine(const QString& text, const QFont& font, const PaletteColour& colour, Appearance appearance,
                    const char* identifier, bool wraps) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wraps);
  label->setFont(font);
  if (identifier) label->setObjectName(identifier);
  auto colours = label->palette();
  colours.setColor(QPalette::WindowText, qColour(colour, appearance));
  label->setPalette(colours);
  return label;
}

}  // namespace tallowmere::app
