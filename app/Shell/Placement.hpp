#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace tallowmere::app {

// Where the shell's windows go on a desktop of several screens. Pure functions, so every layout
// can be tested without a display; on Wayland the compositor decides in the end.
namespace Placement {

struct Screen {
  QRect geometry;   // the whole screen
  QRect available;  // without the desktop's bars and docks
};

// The screen that holds the point; else the one nearest to it; none without screens.
std::optional<Screen> screenOf(QPoint point, const std::vector<Screen>& screens);

// The panel next to the status item: centred on the item, below it when the item sits in the
// upper half of its screen (a top bar), above it otherwise, and always inside the available area
// of that screen.
// `item` may be a bare point (an empty rectangle) when the tray tells no geometry.
QPoint panelOrigin(QSize panel, QRect item, const std::vector<Screen>& screens);

// The terms window beside the panel: its right edge 12 px left of the panel's left edge, its top
// level with the panel's top, and always inside the available area of the panel's screen.
QPoint besidePanel(QSize window, QRect panel, const std::vector<Screen>& screens);

// Moves a window's rectangle into a screen's area; a window larger than the area keeps its
// top-left corner in it.
QPoint clampedInto(QRect window, QRect screen);

}  // namespace Placement
}  // namespace tallowmere::app
