/*
 * Works out window positions from rectangles alone. panelOrigin and besidePanel each compute a
 * wished position, find the screen through screenOf and let clampedInto pull the position into
 * that screen's available area; with no screens the wished position is returned as it is.
 */
#include "app/Shell/Placement.hpp"

#include <algorithm>
#include <limits>

namespace tallowmere::app::Placement {
namespace {

// Squared distance from a point to the nearest point of a rectangle.
long long distanceTo(QPoint point, QRect area) {
  const long long dx = point.x() < area.left()    ? area.left() - point.x()
                       : point.x() > area.right() ? point.x() - area.right()
                                                  : 0;
  const long long dy = point.y() < area.top()      ? area.top() - point.y()
                       : point.y() > area.bottom() ? point.y() - area.bottom()
                                                   : 0;
  return dx * dx + dy * dy;
}

}  // namespace

std::optional<Screen> screenOf(QPoint point, const std::vector<Screen>& screens) {
  std::optional<Screen> nearest;
  long long best = std::numeric_limits<long long>::max();
  for (const auto& screen : screens) {
    const auto distance = distanceTo(point, screen.geometry);
    // Strictly less, so of equally near screens the first in the list wins.
    if (distance < best) {
      best = distance;
      nearest = screen;
    }
  }
  return nearest;
}

QPoint clampedInto(QRect window, QRect screen) {
  // QRect::right() is left + width - 1, hence the + 1. On a screen spanning 0 to 1919, a window
  // 400 wide wished at 1700 goes to 1520. The max is applied last, so a window wider than the
  // screen starts at its left edge.
  const int x = std::max(screen.left(), std::min(window.left(), screen.right() + 1 - window.width()));
  const int y = std::max(screen.top(), std::min(window.top(), screen.bottom() + 1 - window.height()));
  return {x, y};
}

QPoint panelOrigin(QSize panel, QRect item, const std::vector<Screen>& screens) {
  const QPoint anchor = item.isEmpty() ? item.topLeft() : item.center();
  const auto screen = screenOf(anchor, screens);
  const int x = anchor.x() - panel.width() / 2;
  if (!screen) return {x, item.bottom() + 1};
  const bool below = anchor.y() < screen->geometry.center().y();
  // An item 24 high at the top has bottom 23, so the panel starts at 24.
  const int y = below ? (item.isEmpty() ? anchor.y() : item.bottom() + 1)
                      : (item.isEmpty() ? anchor.y() : item.top()) - panel.height();
  return clampedInto(QRect(QPoint(x, y), panel), screen->available);
}

QPoint besidePanel(QSize window, QRect panel, const std::vector<Screen>& screens) {
  const QPoint origin(panel.left() - 12 - window.width(), panel.top());
  const auto screen = screenOf(panel.center(), screens);
  if (!screen) return origin;
  return clampedInto(QRect(origin, window), screen->available);
}

}  // namespace tallowmere::app::Placement
