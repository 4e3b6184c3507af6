#pragma once

#include <xcb/xcb.h>

#include <pulse/simple.h>

#include <QImage>
#include <QString>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Shell/tests/RunningProgram.hpp"

// A person at the virtual display: the program's windows as the X server shows them, the keys and
// clicks a person gives them (through the X server's test extension, as a keyboard and a mouse
// would), and a tone on the sound server for the program to hear.
namespace tallowmere::app::testing {

// The first of the outside programs a test needs that is not installed; empty when all are.
inline std::string missingProgram(const std::vector<std::string>& programs) {
  for (const auto& program : programs)
    if (!commandOutput("command -v " + program + " >/dev/null")) return program;
  return "";
}

struct ProgramWindow {
  xcb_window_t id = 0;
  std::string title;
  bool popup = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// The program's windows that the X server shows now, found by their class, with their titles
// and places.
inline std::vector<ProgramWindow> programWindows(const std::string& display) {
  std::vector<ProgramWindow> found;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return found;
  }
  auto text = [&](xcb_window_t window, xcb_atom_t property) {
    std::string value;
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    if (reply)
      value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
  };
  auto* nameReply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 12, "_NET_WM_NAME"), nullptr);
  const xcb_atom_t netName = nameReply ? nameReply->atom : xcb_atom_t(XCB_ATOM_WM_NAME);
  std::free(nameReply);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr)) {
    const auto* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      auto* attributes =
          xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
      const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      const bool popup = attributes && attributes->override_redirect;
      std::free(attributes);
      if (!viewable) continue;
      const auto windowClass = text(children[i], XCB_ATOM_WM_CLASS);
      if (windowClass.find("tallowmere") == std::string::npos && windowClass.find("Tallowmere") == std::string::npos)
        continue;
      ProgramWindow window{children[i], text(children[i], netName), popup};
      if (auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr)) {
        window.x = geometry->x;
        window.y = geometry->y;
        window.width = geometry->width;
        window.height = geometry->height;
        std::free(geometry);
      }
      found.push_back(window);
    }
    std::free(tree);
  }
  xcb_disconnect(connection);
  return found;
}

// The program's shown window whose title begins with `title` (the desktop may add the program's
// name after it).
inline std::optional<ProgramWindow> programWindow(const std::string& display, const std::string& title) {
  for (const auto& window : programWindows(display))
    if (window.title.starts_with(title)) return window;
  return std::nullopt;
}

// Gives the keyboard to a window, as a person's click on it would (there is no window manager on
// the virtual display to do it), and answers whether the X server says it has it.
inline bool focusWindow(const std::string& display, xcb_window_t window) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  bool focused = false;
  if (!xcb_connection_has_error(connection)) {
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    focused = reply && reply->focus == window;
    std::free(reply);
  }
  xcb_disconnect(connection);
  return focused;
}

// A person's key presses, sent to the window that has the keyboard ("space", "Tab", "alt+f").
inline bool press(const std::string& display, const std::string& keys) {
  return commandOutput("DISPLAY=" + display + " xdotool key --delay 100 " + keys).has_value();
}

// A person's typing of a text into the window that has the keyboard, at xdotool's own pace: the
// X server hands the keys over in order however fast they come, so a slower hand only makes the
// roads longer.
inline bool type(const std::string& display, const std::string& text) {
  return commandOutput("DISPLAY=" + display + " xdotool type --delay 12 '" + text + "'").has_value();
}

// A person's click at a point of a window, in the window's own coordinates.
inline bool clickIn(const std::string& display, xcb_window_t window, int x, int y) {
  return commandOutput("DISPLAY=" + display + " xdotool mousemove --window " + std::to_string(window) + " " +
                       std::to_string(x) + " " + std::to_string(y) + " click 1")
      .has_value();
}

// What the display shows now, for a person reviewing a failed run.
inline QImage screenOf(const std::string& display) {
  QImage image;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return image;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  auto* reply = xcb_get_image_reply(connection,
                                    xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                  screen->width_in_pixels, screen->height_in_pixels, ~0u),
                                    nullptr);
  if (reply && reply->depth == 24 &&
      xcb_get_image_data_length(reply) >= int(screen->width_in_pixels) * screen->height_in_pixels * 4)
    image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels, QImage::Format_RGB32)
                .copy();
  std::free(reply);
  xcb_disconnect(connection);
  return image;
}

// A tone that plays on the sound server's output without a break until the test ends.
class ContinuousTone {
 public:
  static constexpr double hertz = 440;

  ContinuousTone() {
    thread_ = std::thread([this] {
      const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, 48000, 2};
      int error = 0;
      pa_simple* player = pa_simple_new(nullptr, "tallowmere test tone", PA_STREAM_PLAYBACK, nullptr, "tone", &format,
                                        nullptr, nullptr, &error);
      if (!player) return;
      playing_ = true;
      std::vector<float> chunk(4800 * 2);
      for (std::int64_t frame = 0; !stop_;) {
        for (std::size_t i = 0; i < chunk.size() / 2; ++i, ++frame) {
          const auto value = float(0.5 * std::sin(2 * std::numbers::pi * hertz * double(frame) / format.rate));
          chunk[2 * i] = chunk[2 * i + 1] = value;
        }
        if (pa_simple_write(player, chunk.data(), chunk.size() * sizeof(float), &error) != 0) break;
      }
      pa_simple_free(player);
    });
  }
  ~ContinuousTone() {
    stop_ = true;
    thread_.join();
  }
  ContinuousTone(const ContinuousTone&) = delete;
  ContinuousTone& operator=(const ContinuousTone&) = delete;
  bool playing() const { return playing_; }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<bool> playing_ = false;
  std::thread thread_;
};

}  // namespace tallowmere::app::testing
