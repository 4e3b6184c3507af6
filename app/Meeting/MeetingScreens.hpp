#pragma once

#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tallowmere::app {

// One screen as the meeting window's placement sees it.
struct ScreenArea {
  QRect geometry;                          // the whole screen
  QRect available;                         // without the desktop's bars and docks
  std::optional<std::uint32_t> displayID;  // the display server's number for it
  bool operator==(const ScreenArea&) const = default;
};

// The screens of the desktop; tests fake layouts of several screens of different sizes.
class MeetingScreens {
 public:
  virtual ~MeetingScreens() = default;
  virtual std::vector<ScreenArea> screens() const = 0;
  virtual std::optional<ScreenArea> primary() const = 0;
  // The display of the screen that holds the point, for the screenshot of the window's screen.
  virtual std::optional<std::uint32_t> displayAt(QPoint point) const = 0;
  // Whether the program may place its windows itself (X11); elsewhere the compositor places them.
  virtual bool placesWindows() const = 0;
};

// The desktop's screens as Qt knows them, numbered as the X server names its monitors.
std::unique_ptr<MeetingScreens> makeDesktopScreens();

}  // namespace tallowmere::app
