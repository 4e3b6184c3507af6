/*
 * Turns each gesture into a wanted height, which `set` clamps and divides by the column to give a
 * share. Only a drag keeps state: `startHeight_` lasts from its first step until `dragEnded`.
 */
#include "core/Playback/VideoPaneDivider.hpp"

#include <algorithm>

namespace tallowmere {

double VideoPaneDivider::clamped(double height, double maximum) const {
  if (height <= minimum) return minimum;
  // The minimum wins even over a smaller `maximum`.
  return std::max(minimum, std::min(height, maximum));
}

std::optional<VideoPaneDivider::Change> VideoPaneDivider::set(const Place& place, double height, bool record) const {
  // Without a column there is nothing to take a share of.
  if (!(place.column > 0)) return std::nullopt;
  return Change{clamped(height, place.maximum) / place.column, record, false};
}

std::optional<VideoPaneDivider::Change> VideoPaneDivider::dragged(const Place& place, double moved) {
  // `moved` counts from where the drag began, so adding it to a height that already follows the
  // drag would count earlier movement twice.
  if (!startHeight_) startHeight_ = place.height;
  return set(place, *startHeight_ + moved, false);
}

std::optional<VideoPaneDivider::Change> VideoPaneDivider::dragEnded(const Place& place, double moved) {
  const double base = startHeight_.value_or(place.height);
  startHeight_.reset();
  const double final = base + moved;
  // Tested before `set`, which would raise the height to the minimum and hide the difference.
  if (final < minimum && place.canHide) return Change{std::nullopt, false, true};
  return set(place, final, true);
}

std::optional<VideoPaneDivider::Change> VideoPaneDivider::doubleClicked(const Place& place) const {
  return set(place, doubleClickHeight, true);
}

std::optional<VideoPaneDivider::Change> VideoPaneDivider::stepped(const Place& place, int direction, bool fine) const {
  return set(place, place.height + direction * (fine ? fineStep : step), true);
}

VideoPaneDivider::Slider VideoPaneDivider::slider(const Place& place) {
  if (!(place.column > 0)) return {};
  const double low = minimum / place.column * 100;
  // At least one percent above `low`, so the range is never empty.
  return {place.height / place.column * 100, low, std::max(low + 1, place.maximum / place.column * 100),
          place.height / place.column};
}

}  // namespace tallowmere
