/*
 * Answers the questions about screens by asking Qt anew on each call, so a changed desktop is seen
 * without anything being kept here.
 */
#include "app/Meeting/MeetingScreens.hpp"

#include <QGuiApplication>
#include <QScreen>

#include "platform/Capture/X11Display.hpp"

namespace tallowmere::app {
namespace {

ScreenArea areaOf(const QScreen& screen) {
  // The number is looked up by the screen's name and stays optional, so displayAt can come back
  // empty even when a screen holds the point.
  return {screen.geometry(), screen.availableGeometry(), platform::x11MonitorID(screen.name().toStdString())};
}

class DesktopScreens final : public MeetingScreens {
 public:
  std::vector<ScreenArea> screens() const override {
    std::vector<ScreenArea> areas;
    for (const auto* screen : QGuiApplication::screens()) areas.push_back(areaOf(*screen));
    return areas;
  }
  std::optional<ScreenArea> primary() const override {
    const auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return areaOf(*screen);
  }
  std::optional<std::uint32_t> displayAt(QPoint point) const override {
    const auto* screen = QGuiApplication::screenAt(point);
    if (!screen) return std::nullopt;
    return areaOf(*screen).displayID;
  }
  // "xcb" is Qt's X11 platform plugin; with any other, such as Wayland's, the answer is no.
  bool placesWindows() const override { return QGuiApplication::platformName() == "xcb"; }
};

}  // namespace

std::unique_ptr<MeetingScreens> makeDesktopScreens() { return std::make_unique<DesktopScreens>(); }

}  // namespace tallowmere::app
