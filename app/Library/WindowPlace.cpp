#include "app/Library/WindowPlace.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::app {

std::optional<QRect> WindowPlace::of(const std::optional<StoredFrame>& saved, const std::vector<QRect>& screens) {
  if (!saved) return std::nullopt;
  const auto whole = [](double value) { return static_cast<int>(std::lround(value)); };
  // A frame read from the settings file is checked before it is used.
  for (double value : {saved->x, saved->y, saved->width, saved->height})
    if (!std::isfinite(value) || std::abs(value) > 1e6) return std::nullopt;
  if (saved->height <= 0) return std::nullopt;
  const QRect frame(whole(saved->x), whole(saved->y), std::max(leastWidth, whole(saved->width)), whole(saved->height));
  for (const auto& screen : screens)
    if (screen.intersects(frame)) return frame;
  return std::nullopt;
}

QRect WindowPlace::fitted(const QRect& frame, const QRect& window, const QRect& area) {
  const int above = window.top() - frame.top();
  const int decoration = frame.height() - window.height();
  const int height = std::min(window.height(), area.height() - decoration);
  // The title bar comes down into the area; a window the person left lower stays where it was.
  const int frameTop = std::max(area.top(), frame.top());
  return QRect(window.left(), frameTop + above, window.width(), height);
}

StoredFrame WindowPlace::stored(const QRect& frame) {
  return {static_cast<double>(frame.x()), static_cast<double>(frame.y()), static_cast<double>(frame.width()),
          static_cast<double>(frame.height())};
}

}  // namespace tallowmere::app
