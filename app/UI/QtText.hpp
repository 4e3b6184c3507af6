#pragma once

#include <QString>
#include <string>

#include "core/Localization/Key.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// Core's texts are UTF-8; Qt holds UTF-16. Every view converts through these two.
inline QString qText(const std::string& text) { return QString::fromStdString(text); }

// The catalogue's words for `key`, as a view shows them.
QString qWords(const L10n::Strings& strings, L10n::Key key);

}  // namespace tallowmere::app
