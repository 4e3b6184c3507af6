/*
 * Makes the labels of the sharing views: one function resolves a palette colour for the appearance
 * and names the label, and the failure line is built on it.
 */
#include "app/Sharing/SharingLine.hpp"

#include <QLabel>

#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

// The label is made without a parent, so the layout or widget it is added to has to take it over.
QLabel* sharingLine(const QString& text, const QFont& font, const PaletteColour& colour, Appearance appearance,
                    const char* identifier, bool wraps) {
  auto* label = plainTextLabel(text, font, qColour(colour, appearance), nullptr, wraps);
  if (identifier) label->setObjectName(identifier);
  return label;
}

QLabel* sharingFailureLine(const L10n::Strings& strings, Appearance appearance, const char* identifier) {
  auto* line = sharingLine(qText(strings.words(L10n::sharingFactsFailed)), Typography::callout(),
                           Palette::libraryNeedsYou, appearance, identifier);
  line->hide();
  return line;
}

}  // namespace tallowmere::app
