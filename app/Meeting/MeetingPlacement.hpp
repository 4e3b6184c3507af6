#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/Meeting/MeetingScreens.hpp"

// Where the meeting window goes on a desktop of several screens, as pure functions of the screens
// so that every layout is tested without a display. Points are the top-left corner of the window's
// frame, title bar included. On Wayland the compositor decides instead.
namespace tallowmere::app::MeetingPlacement {

inline constexpr int cornerInset = 16;    // from the screen's free area, in the default corner
inline constexpr int rememberSlack = 40;  // a remembered corner this far outside a screen still counts

// Where the window comes up: at the remembered corner when it lies on (or within the slack of)
// some screen, kept whole on that screen; else in the bottom corner (bottom-left in a
// right-to-left interface) of the status item's screen, or of the primary screen. Nothing without
// any screen (the caller centres the window).
std::optional<QPoint> origin(QSize frame, std::optional<QPoint> remembered, const std::vector<ScreenArea>& screens,
                             const std::optional<ScreenArea>& primary, std::optional<std::uint32_t> statusItemDisplay,
                             bool rightToLeft);

// After the window grew or moved: the corner that keeps it inside the free area of the screen it is
// on. The left and top edges win over the right and bottom ones, so a window larger than the area
// keeps its title bar (its close and pause buttons) on the screen.
QPoint keptOnScreen(QRect frame, const std::vector<ScreenArea>& screens);

// The screen a window belongs to: the one holding most of it, else the nearest to its centre.
std::optional<ScreenArea> screenOf(QRect frame, const std::vector<ScreenArea>& screens);

}  // namespace tallowmere::app::MeetingPlacement
