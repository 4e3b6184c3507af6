/*
 * Works out window corners from rectangles alone, keeping no state. A corner is first picked, from
 * the remembered place or a screen's bottom corner, or taken from the window as it stands, and
 * then passed through clampedInto, which brings it into the screen's available area. Screens are
 * told apart by their whole geometry, while windows are fitted to the available part.
 */
#include "app/Meeting/MeetingPlacement.hpp"

#include <algorithm>
#include <limits>

namespace tallowmere::app::MeetingPlacement {
namespace {

long long overlap(QRect a, QRect b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : (long long)both.width() * both.height();
}

// Squared distance, enough for comparing and zero inside the area. Beside an area spanning x 0 to
// 1919, a point at 2000 has a dx of 81.
long long distanceTo(QPoint point, QRect area) {
  const long long dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
  const long long dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
  return dx * dx + dy * dy;
}

QPoint clampedInto(QRect window, QRect area) {
  // QRect's right is left plus width minus 1, hence the + 1. In an area 1920 wide from 0, a 400
  // wide window at 1700 moves to 1520. The outer max comes last, so a 2000 wide window gets 0, not
  // -80.
  const int x = std::max(area.left(), std::min(window.left(), area.right() + 1 - window.width()));
  const int y = std::max(area.top(), std::min(window.top(), area.bottom() + 1 - window.height()));
  return {x, y};
}

}  // namespace

std::optional<ScreenArea> screenOf(QRect frame, const std::vector<ScreenArea>& screens) {
  std::optional<ScreenArea> best;
  long long most = 0;
  for (const auto& screen : screens) {
    // Strictly more, so a screen sharing nothing is not chosen here and the earlier one wins a
    // tie.
    if (const auto shared = overlap(frame, screen.geometry); shared > most) {
      most = shared;
      best = screen;
    }
  }
  if (best) return best;
  long long nearest = std::numeric_limits<long long>::max();
  for (const auto& screen : screens) {
    if (const auto distance = distanceTo(frame.center(), screen.geometry); distance < nearest) {
      nearest = distance;
      best = screen;
    }
  }
  return best;
}

std::optional<QPoint> origin(QSize frame, std::optional<QPoint> remembered, const std::vector<ScreenArea>& screens,
                             const std::optional<ScreenArea>& primary, std::optional<std::uint32_t> statusItemDisplay,
                             bool rightToLeft) {
  if (remembered) {
    for (const auto& screen : screens) {
      // With a slack of 40, a corner at x -30 beside an area starting at 0 still counts and is
      // then clamped to 0.
      const QRect slack = screen.available.adjusted(-rememberSlack, -rememberSlack, rememberSlack, rememberSlack);
      if (slack.contains(*remembered)) return clampedInto(QRect(*remembered, frame), screen.available);
    }
  }
  std::optional<ScreenArea> chosen;
  // The check that a display is given matters: without it, a screen with no number would equal a
  // missing one.
  for (const auto& screen : screens)
    if (statusItemDisplay && screen.displayID == statusItemDisplay) {
      chosen = screen;
      break;
    }
  if (!chosen) chosen = primary;
  if (!chosen) return std::nullopt;
  const QRect area = chosen->available;
  // For an area 1920 wide from 0 and a frame of 380, the left edge lands at 1920 - 16 - 380 =
  // 1524.
  const int x = rightToLeft ? area.left() + cornerInset : area.right() + 1 - cornerInset - frame.width();
  const int y = area.bottom() + 1 - cornerInset - frame.height();
  return clampedInto(QRect(QPoint(x, y), frame), area);
}

QPoint keptOnScreen(QRect frame, const std::vector<ScreenArea>& screens) {
  const auto screen = screenOf(frame, screens);
  if (!screen) return frame.topLeft();
  return clampedInto(frame, screen->available);
}

}  // namespace tallowmere::app::MeetingPlacement
