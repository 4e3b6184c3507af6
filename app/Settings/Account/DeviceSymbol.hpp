#pragma once

#include <QPixmap>

#include "core/AccountModel/DeviceKind.hpp"

class QColor;

namespace tallowmere::app::settings {

// The small picture of a device kind in the approval windows and the devices list: always drawn
// here in the given ink (a laptop, a phone, a globe), so it matches the words' colour in both
// appearances and never depends on the desktop's icon theme.
QPixmap deviceSymbol(DeviceKind kind, const QColor& ink, int points, qreal pixelRatio);

}  // namespace tallowmere::app::settings
