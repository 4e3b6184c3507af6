#pragma once

#include "core/Appearance/Colour.hpp"

class QWidget;

namespace tallowmere::app {

// The one-point line in the separator colour that parts a card or panel into its bands.
QWidget* separatorLine(Appearance appearance, QWidget* parent = nullptr);

}  // namespace tallowmere::app
