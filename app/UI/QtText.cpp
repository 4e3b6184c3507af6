/*
 * Looks up a key's UTF-8 words and converts them for Qt.
 */
#include "app/UI/QtText.hpp"

#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

QString qWords(const L10n::Strings& strings, L10n::Key key) { return qText(strings.words(key)); }

}  // namespace tallowmere::app
