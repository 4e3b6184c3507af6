#pragma once

#include <QRect>
#include <optional>
#include <vector>

#include "core/Settings/StoredFrame.hpp"

namespace tallowmere::app {

// Where the library window opens: where it was last left, when that place still lies (partly) on
// a screen, never narrower than the window's least width; else nowhere in particular (the window
// is then centred at its first size). The rectangle kept and restored is the window's own area in
// Qt's global coordinates, without the decoration the desktop draws around it: that decoration is
// known only once the window is shown, so a rectangle that included it would be restored a
// decoration larger at every start.
struct WindowPlace {
  static constexpr int leastWidth = 1000;

  static std::optional<QRect> of(const std::optional<StoredFrame>& saved, const std::vector<QRect>& screens);
  // The window's own area once shown (`frame` with the decoration, `window` without), made to fit
  // the free area of its screen: its title bar brought down into the area, and no taller than
  // the area holds. Its width is kept (the panes need it), and so is a place the person chose
  // lower on the screen.
  static QRect fitted(const QRect& frame, const QRect& window, const QRect& area);
  static StoredFrame stored(const QRect& frame);
};

}  // namespace tallowmere::app
