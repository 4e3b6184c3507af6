// Types keys into a window of another program on an X display and says, for each, how long the
// window took to paint what the key changed: from the moment the key is sent (XTest, as a
// keyboard would) to the window's last damage of that key's answer. The text cursor's blink is
// left out: it damages a strip a few pixels wide (under 16). Prints one line a key, milliseconds:
//
//   key_to_paint WINDOW_ID TEXT [SETTLE_MS]
//
// WINDOW_ID as xdotool prints it (decimal); each character of TEXT is one key (letters, digits
// and spaces); SETTLE_MS (default 1500) is how long each key's painting is watched before the next
// key is typed. The pointer should rest over the window (no window manager gives it the focus).
//
//   key_to_paint WINDOW_ID --scroll NOTCHES [EVERY_MS]
//
// scrolls whatever lies under the pointer instead: NOTCHES turns of the wheel, one every EVERY_MS
// (default 16.7, a wheel spun quickly), half of them down and then half back up, and says how
// evenly the window painted meanwhile: its frames (damages less than 4 ms apart are one frame)
// from the first notch to the first frame after the last, and the time between one frame and
// the next, or from a notch to the frame after it where the window painted nothing in between:
// the median, the 95th percentile and the slowest, each against one 60 Hz frame (16.7 ms).
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The key code that types the character without a modifier, by the server's own keyboard map.
std::optional<xcb_keycode_t> keyCodeOf(xcb_connection_t* connection, char character) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  auto* map = xcb_get_keyboard_mapping_reply(connection,
                                             xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
  if (!map) return std::nullopt;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> kept(map, &std::free);
  const xcb_keysym_t wanted = static_cast<unsigned char>(character);  // Latin-1 keysyms are the character
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  for (int code = 0; code < count; ++code)
    if (syms[code * map->keysyms_per_keycode] == wanted) return static_cast<xcb_keycode_t>(setup->min_keycode + code);
  return std::nullopt;
}

struct Painted {
  std::optional<double> first;  // the first damage after the key
  std::optional<double> last;   // the last damage wider than the text cursor
  int damages = 0;
};

// Waits out the settle time, noting each damage of the window.
Painted watch(xcb_connection_t* connection, std::uint8_t damageEvent, Clock::time_point sent, double settleMs) {
  Painted painted;
  pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if ((event->response_type & 0x7f) == damageEvent + XCB_DAMAGE_NOTIFY) {
        const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        const double at = millisecondsSince(sent);
        if (!painted.first) painted.first = at;
        if (notify->area.width > 16 && notify->area.height > 0) painted.last = at;
        ++painted.damages;
      }
      std::free(event);
    }
    const double left = settleMs - millisecondsSince(sent);
    if (left <= 0) return painted;
    poll(&descriptor, 1, static_cast<int>(left) + 1);
  }
}

// The damages of the window until `until` (in milliseconds since `start`), each as when it came.
void noteDamages(xcb_connection_t* connection, std::uint8_t damageEvent, Clock::time_point start, double until,
                 std::vector<double>& at) {
  pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if ((event->response_type & 0x7f) == damageEvent + XCB_DAMAGE_NOTIFY) at.push_back(millisecondsSince(start));
      std::free(event);
    }
    const double left = until - millisecondsSince(start);
    if (left <= 0) return;
    poll(&descriptor, 1, static_cast<int>(left) + 1);
  }
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// The wheel's buttons: 4 turns it up, 5 down.
void turnWheel(xcb_connection_t* connection, bool down) {
  const std::uint8_t button = down ? 5 : 4;
  xcb_test_fake_input(connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(connection);
}

int scroll(xcb_connection_t* connection, std::uint8_t damageEvent, int notches, double everyMs) {
  const auto start = Clock::now();
  std::vector<double> sent;
  std::vector<double> damages;
  for (int notch = 0; notch < notches; ++notch) {
    const double due = notch * everyMs;
    noteDamages(connection, damageEvent, start, due, damages);
    sent.push_back(millisecondsSince(start));
    turnWheel(connection, notch < notches / 2);
  }
  // The last notch's frame, however late.
  noteDamages(connection, damageEvent, start, sent.back() + 1000, damages);
  std::vector<double> frames;
  for (const double at : damages)
    if (frames.empty() || at - frames.back() >= 4) frames.push_back(at);
  std::erase_if(frames, [&](double at) { return at < sent.front(); });
  const auto afterLast = std::find_if(frames.begin(), frames.end(), [&](double at) { return at > sent.back(); });
  if (afterLast == frames.end()) {
    std::printf("scroll: %d notches, no frame after the last\n", notches);
    return 1;
  }
  frames.erase(afterLast + 1, frames.end());
  // Each frame's wait: since the frame before it, or since the first notch sent after that frame.
  std::vector<double> waits;
  double previous = sent.front();
  auto nextNotch = sent.begin();
  for (const double frame : frames) {
    while (nextNotch != sent.end() && *nextNotch <= previous) ++nextNotch;
    const double from = nextNotch != sent.end() && *nextNotch < frame ? std::max(previous, *nextNotch) : previous;
    waits.push_back(frame - from);
    previous = frame;
  }
  const double slowest = *std::max_element(waits.begin(), waits.end());
  std::printf(
      "scroll: %d notches in %.0f ms, %zu frames; frame %.1f ms median, %.1f ms 95th percentile, %.1f ms slowest "
      "(goal 16.7 ms); %zu frames over 16.7 ms\n",
      notches, sent.back() - sent.front(), frames.size(), percentile(waits, 0.5), percentile(waits, 0.95), slowest,
      static_cast<std::size_t>(std::count_if(waits.begin(), waits.end(), [](double w) { return w > 16.7; })));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WINDOW_ID TEXT [SETTLE_MS] | WINDOW_ID --scroll NOTCHES [EVERY_MS]\n", argv[0]);
    return 2;
  }
  const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 10));
  const std::string text = argv[2];
  const double settleMs = argc > 3 ? std::atof(argv[3]) : 1500;

  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
  if (!damage || !damage->present) {
    std::fprintf(stderr, "the display has no DAMAGE extension\n");
    return 1;
  }
  std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
  const xcb_damage_damage_t watched = xcb_generate_id(connection);
  xcb_damage_create(connection, watched, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  xcb_flush(connection);
  // Damage from before the first key (the window's own start) is not the key's.
  watch(connection, damage->first_event, Clock::now(), 300);
  if (text == "--scroll") {
    const int notches = argc > 3 ? std::atoi(argv[3]) : 60;
    const double everyMs = argc > 4 ? std::atof(argv[4]) : 16.7;
    const int done = scroll(connection, damage->first_event, std::max(notches, 2), everyMs);
    xcb_damage_destroy(connection, watched);
    xcb_disconnect(connection);
    return done;
  }

  for (const char character : text) {
    const auto code = keyCodeOf(connection, character);
    if (!code) {
      std::fprintf(stderr, "no key types '%c'\n", character);
      return 1;
    }
    const auto sent = Clock::now();
    xcb_test_fake_input(connection, XCB_KEY_PRESS, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
    const Painted painted = watch(connection, damage->first_event, sent, settleMs);
    std::printf("key '%c': first damage %.1f ms, painted %.1f ms (%d damages)\n", character, painted.first.value_or(-1),
                painted.last.value_or(-1), painted.damages);
    std::fflush(stdout);
  }
  xcb_damage_destroy(connection, watched);
  xcb_disconnect(connection);
  return 0;
}
