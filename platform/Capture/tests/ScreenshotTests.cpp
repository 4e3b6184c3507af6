/*
 * Checks screenshots against a virtual X display whose content is known to the pixel, and checks
 * which portal addresses become file paths. The screenshot test paints the root, maps a window
 * over its own connection and counts pixels of each colour in the PNG the engine returns. The
 * display is built first, since its constructor sets DISPLAY.
 */
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QImage>

#include "platform/Capture/LinuxCaptureEngine.hpp"
#include "platform/Capture/PortalScreenshot.hpp"
#include "platform/Capture/tests/VirtualDisplay.hpp"

namespace tallowmere::platform {
namespace {

using testing::VirtualDisplay;

// A window of the program's own, in one colour, on the virtual display.
class OwnWindow {
 public:
  OwnWindow(const std::string& display, std::uint32_t colour) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    id_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, screen->root, 20, 20, 100, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &colour);
    xcb_map_window(connection_, id_);
    // Waiting for any reply means the server has handled the create and map requests before it, so
    // the window exists once the constructor returns.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  ~OwnWindow() { xcb_disconnect(connection_); }
  std::uint32_t id() const { return id_; }
  bool isOnScreen() {
    auto* reply = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id_), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t id_ = 0;
};

int pixelsOf(const base::Bytes& png, QRgb colour) {
  // RGB32 gives every PNG the same pixel layout. Data that does not decode yields an empty image
  // and a count of 0.
  QImage image = QImage::fromData(png.data(), int(png.size()), "PNG").convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return count;
}

TEST(ScreenshotTest, TheProgramsOwnWindowsAreTakenOffTheScreenForTheScreenshotAndPutBack) {
  VirtualDisplay display(320, 200);
  ASSERT_TRUE(display.ready());
  display.paint(10, 20, 30);
  OwnWindow window(display.name(), 0xC82828);
  LinuxCaptureEngine engine;

  const auto with = engine.takeScreenshot({});
  ASSERT_TRUE(with.has_value());
  EXPECT_EQ(pixelsOf(*with, 0xC82828), 100 * 80);

  // Besides the real window, the list holds numbers that no X window can have: zero, a negative
  // one and one wider than 32 bits.
  const auto without =
      engine.takeScreenshot({.displayID = std::nullopt, .excludedWindowNumbers = {window.id(), 0, -5, 0x7FFFFFFFFFLL}});
  ASSERT_TRUE(without.has_value());
  EXPECT_EQ(pixelsOf(*without, 0xC82828), 0);
  // 0x0A141E is the painted 10, 20, 30. All 64000 pixels must have it, so the window's place may
  // not stay blank.
  EXPECT_EQ(pixelsOf(*without, 0x0A141E), 320 * 200);
  EXPECT_TRUE(window.isOnScreen());
}

TEST(ScreenshotTest, OnlyALocalFileAddressOfThePortalIsRead) {
  struct Case {
    std::string uri;
    std::optional<std::string> path;
  };
  // %E2%80%94 is the UTF-8 form of U+2014. The refused addresses have another host, another
  // scheme, a cut or non-hex escape, or an encoded NUL, which would end a C path early.
  const std::vector<Case> cases = {
      {"file:///home/pat/Pictures/Screenshot.png", "/home/pat/Pictures/Screenshot.png"},
      {"file:///tmp/Screen%20shot%E2%80%941.png", "/tmp/Screen shot\u20141.png"},
      {"file://otherhost/tmp/a.png", std::nullopt},
      {"https://example.org/a.png", std::nullopt},
      {"file:///tmp/a%2", std::nullopt},
      {"file:///tmp/a%zz.png", std::nullopt},
      {"file:///tmp/a%00.png", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PortalScreenshot::filePath(c.uri), c.path) << c.uri;
}

}  // namespace
}  // namespace tallowmere::platform
