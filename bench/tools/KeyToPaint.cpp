// Types keys into a window of another program on an X display and says, for each, how long the
// window took to show that key's answer: from the moment the key is sent (XTest, as a keyboard
// would) to the first damage after which the window shows what it shows once the key has settled.
// The tool keeps its own copy of the window's picture, reading back each damaged rectangle, and
// looks for the first copy equal to the settled one, leaving out the text cursor (its blink
// damages a strip under 16 pixels wide). A refresh from outside that repaints the same picture
// after the answer does not count toward the key; one that changes what the window shows does,
// and so the window's last damage of the key is printed beside the answer. One line a key,
// milliseconds:
//
//   key_to_paint WINDOW_ID TEXT [SETTLE_MS]
//
// WINDOW_ID as xdotool prints it (decimal); each character of TEXT is one key (letters, digits
// and spaces); SETTLE_MS (default 1500) is how long each key's painting is watched before the next
// key is typed, and what the window shows at its end is the key's answer. The pointer should rest
// over the window (no window manager gives it the focus).
//
//   key_to_paint WINDOW_ID --scroll NOTCHES [EVERY_MS]
//
// scrolls whatever lies under the pointer instead: NOTCHES turns of the wheel, one every EVERY_MS
// (default 16.7, a wheel spun quickly), half of them down and then half back up, and says how
// evenly the window painted meanwhile: its frames (damages less than 4 ms apart are one frame;
// the text cursor's blink is none) from the first notch to the first frame after the last, and
// the time between one frame and the next, or from a notch to the frame after it where the
// window painted nothing in between: the median, the 95th percentile and the slowest, each
// against one 60 Hz frame (16.7 ms); for each frame over 16.7 ms, where it lay on the monotonic
// clock, when the X server stamped it, and the damages around it.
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
#include <utility>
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

// The tool's copy of the window's picture, kept by reading back each rectangle the window damages.
struct Picture {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;
  std::vector<std::uint8_t> pixels;
};

std::optional<Picture> readWindow(xcb_connection_t* connection, xcb_window_t window) {
  auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (!geometry) return std::nullopt;
  Picture picture{geometry->width, geometry->height, 0, {}};
  std::free(geometry);
  auto* image = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(picture.width),
                    static_cast<std::uint16_t>(picture.height), ~0u),
      nullptr);
  if (!image) return std::nullopt;
  const auto* data = xcb_get_image_data(image);
  const int length = xcb_get_image_data_length(image);
  picture.bytesPerPixel = length / std::max(1, picture.width * picture.height);
  picture.pixels.assign(data, data + length);
  std::free(image);
  return picture;
}

struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
};

// Reads the window's pixels in each rectangle into the copy, every request sent before the first
// answer is awaited.
void readBack(xcb_connection_t* connection, xcb_window_t window, const std::vector<Rectangle>& damaged,
              Picture& picture) {
  std::vector<std::pair<Rectangle, xcb_get_image_cookie_t>> asked;
  for (Rectangle area : damaged) {
    area.width = std::min(area.width, picture.width - area.x);
    area.height = std::min(area.height, picture.height - area.y);
    if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0) continue;
    asked.emplace_back(area,
                       xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(area.x),
                                     static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                                     static_cast<std::uint16_t>(area.height), ~0u));
  }
  const int pixel = picture.bytesPerPixel;
  for (const auto& [area, cookie] : asked) {
    auto* image = xcb_get_image_reply(connection, cookie, nullptr);
    if (!image) continue;
    const auto* data = xcb_get_image_data(image);
    const int stride = xcb_get_image_data_length(image) / area.height;
    for (int row = 0; row < area.height; ++row)
      std::copy_n(data + row * stride, area.width * pixel,
                  picture.pixels.begin() + ((area.y + row) * picture.width + area.x) * pixel);
    std::free(image);
  }
}

// Whether two copies show the same, the pixels `leftOut` marks aside.
bool sameShown(const Picture& a, const std::vector<std::uint8_t>& b, const std::vector<bool>& leftOut) {
  const int pixel = a.bytesPerPixel;
  for (std::size_t at = 0; at < leftOut.size(); ++at)
    if (!leftOut[at] && !std::equal(a.pixels.begin() + static_cast<std::ptrdiff_t>(at) * pixel,
                                    a.pixels.begin() + static_cast<std::ptrdiff_t>(at + 1) * pixel,
                                    b.begin() + static_cast<std::ptrdiff_t>(at) * pixel))
      return false;
  return true;
}

struct Painted {
  std::optional<double> first;   // the first damage after the key
  std::optional<double> answer;  // the first damage after which the window shows what it settles on
  std::optional<double> last;    // the last damage wider than the text cursor
  bool changed = true;           // false when the key left the window's picture as it was
  int damages = 0;
};

// Waits out the settle time, noting each damage of the window and what it showed after it.
Painted watch(xcb_connection_t* connection, xcb_window_t window, std::uint8_t damageEvent, Clock::time_point sent,
              double settleMs, Picture& picture) {
  Painted painted;
  const std::vector<std::uint8_t> before = picture.pixels;
  std::vector<std::pair<double, std::vector<std::uint8_t>>> shown;  // when, and what the window showed then
  std::vector<Rectangle> cursor;
  std::vector<Rectangle> damaged;
  double latest = 0;
  const auto take = [&](xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) == damageEvent + XCB_DAMAGE_NOTIFY) {
      const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
      latest = millisecondsSince(sent);
      if (!painted.first) painted.first = latest;
      const Rectangle area{notify->area.x, notify->area.y, notify->area.width, notify->area.height};
      if (area.width > 16 && area.height > 0)
        painted.last = latest;
      else
        cursor.push_back(area);
      damaged.push_back(area);
      ++painted.damages;
    }
    std::free(event);
  };
  pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) take(event);
    if (!damaged.empty()) {
      // Damage that came while the pixels were read may be in them already: it is read too, and
      // the copy is as of the last damage before the last answer.
      while (!damaged.empty()) {
        readBack(connection, window, damaged, picture);
        damaged.clear();
        while (xcb_generic_event_t* queued = xcb_poll_for_queued_event(connection)) take(queued);
      }
      shown.emplace_back(latest, picture.pixels);
    }
    const double left = settleMs - millisecondsSince(sent);
    if (left <= 0) break;
    poll(&descriptor, 1, static_cast<int>(left) + 1);
  }
  // What the window settled on is the key's answer; the text cursor's strips are left out of it.
  std::vector<bool> leftOut(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  for (const Rectangle& area : cursor)
    for (int y = std::max(0, static_cast<int>(area.y)); y < std::min(picture.height, area.y + area.height); ++y)
      for (int x = std::max(0, static_cast<int>(area.x)); x < std::min(picture.width, area.x + area.width); ++x)
        leftOut[static_cast<std::size_t>(y * picture.width + x)] = true;
  painted.changed = !sameShown(picture, before, leftOut);
  for (const auto& [at, pixels] : shown)
    if (sameShown(picture, pixels, leftOut)) {
      painted.answer = at;
      break;
    }
  return painted;
}

// A damage as it came to this tool (milliseconds since the start) and as the X server stamped it
// (its clock's milliseconds, the monotonic clock's on Linux).
struct Damage {
  double seen = 0;
  std::uint32_t stamped = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  // The text cursor's blink damages a strip under 16 pixels wide and one line of text high (8x14
  // here): no frame of a scroll. The list's scroll bar, as narrow, is taller.
  bool isTextCursor() const { return width <= 16 && height <= 32; }
};

// The damages of the window until `until` (in milliseconds since `start`).
void noteDamages(xcb_connection_t* connection, std::uint8_t damageEvent, Clock::time_point start, double until,
                 std::vector<Damage>& damages) {
  pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if ((event->response_type & 0x7f) == damageEvent + XCB_DAMAGE_NOTIFY) {
        const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        damages.push_back({millisecondsSince(start), notify->timestamp, notify->area.width, notify->area.height});
      }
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
  std::vector<Damage> damages;
  for (int notch = 0; notch < notches; ++notch) {
    const double due = notch * everyMs;
    noteDamages(connection, damageEvent, start, due, damages);
    sent.push_back(millisecondsSince(start));
    turnWheel(connection, notch < notches / 2);
  }
  // The last notch's frame, however late.
  noteDamages(connection, damageEvent, start, sent.back() + 1000, damages);
  // Each frame as its first damage. The text cursor's blink is left out: a blink just before a
  // notch would begin a frame that the notch's own painting, within 4 ms of it, is taken into,
  // and the notch would wait for the frame after.
  std::vector<Damage> frames;
  for (const Damage& damage : damages)
    if (!damage.isTextCursor() && (frames.empty() || damage.seen - frames.back().seen >= 4)) frames.push_back(damage);
  std::erase_if(frames, [&](const Damage& frame) { return frame.seen < sent.front(); });
  const auto afterLast =
      std::find_if(frames.begin(), frames.end(), [&](const Damage& frame) { return frame.seen > sent.back(); });
  if (afterLast == frames.end()) {
    std::printf("scroll: %d notches, no frame after the last\n", notches);
    return 1;
  }
  frames.erase(afterLast + 1, frames.end());
  // Each frame's wait: since the frame before it, or since the first notch sent after that frame.
  struct SlowFrame {
    double from = 0;
    Damage frame;
  };
  std::vector<double> waits;
  std::vector<SlowFrame> slowFrames;
  double previous = sent.front();
  auto nextNotch = sent.begin();
  for (const Damage& frame : frames) {
    while (nextNotch != sent.end() && *nextNotch <= previous) ++nextNotch;
    const double from = nextNotch != sent.end() && *nextNotch < frame.seen ? std::max(previous, *nextNotch) : previous;
    waits.push_back(frame.seen - from);
    if (frame.seen - from > 16.7) slowFrames.push_back({from, frame});
    previous = frame.seen;
  }
  const double slowest = *std::max_element(waits.begin(), waits.end());
  std::printf(
      "scroll: %d notches in %.0f ms, %zu frames; frame %.1f ms median, %.1f ms 95th percentile, %.1f ms slowest "
      "(goal 16.7 ms); %zu frames over 16.7 ms\n",
      notches, sent.back() - sent.front(), frames.size(), percentile(waits, 0.5), percentile(waits, 0.95), slowest,
      static_cast<std::size_t>(std::count_if(waits.begin(), waits.end(), [](double w) { return w > 16.7; })));
  // Where each slow frame lies on the system's monotonic clock (steady_clock's on Linux), as a
  // profiler's samples taken with that clock are stamped (`perf record -k CLOCK_MONOTONIC`), and
  // when the X server stamped its first damage on that clock: a frame stamped soon after its
  // wait began was painted in time and came to this tool late.
  const double startSeconds = std::chrono::duration<double>(start.time_since_epoch()).count();
  // Under each, every damage from 20 ms before its wait to its end, to tell what began the frame.
  for (const auto& [from, frame] : slowFrames) {
    std::printf(
        "  frame over 16.7 ms: %.6f-%.6f s on the monotonic clock (%.1f ms), stamped by the X server %.0f ms "
        "after its wait began\n",
        startSeconds + from / 1000, startSeconds + frame.seen / 1000, frame.seen - from,
        frame.stamped - (startSeconds * 1000 + from));
    for (const Damage& damage : damages)
      if (damage.seen >= from - 20 && damage.seen <= frame.seen)
        std::printf("    damage %.1f ms into the wait, %ux%u\n", damage.seen - from, damage.width, damage.height);
  }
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
  auto picture = readWindow(connection, window);
  if (!picture) {
    std::fprintf(stderr, "the window's picture cannot be read\n");
    return 1;
  }
  watch(connection, window, damage->first_event, Clock::now(), 300, *picture);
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
    const Painted painted = watch(connection, window, damage->first_event, sent, settleMs, *picture);
    char answer[64] = "as before the key";
    if (painted.changed) std::snprintf(answer, sizeof answer, "%.1f ms", painted.answer.value_or(-1));
    // Where the key was sent on the monotonic clock, to line a slow key up with the program's log
    // or a profile taken on that clock.
    std::printf("key '%c': first damage %.1f ms, answer painted %s, last damage %.1f ms (%d damages), sent at %.6f s\n",
                character, painted.first.value_or(-1), answer, painted.last.value_or(-1), painted.damages,
                std::chrono::duration<double>(sent.time_since_epoch()).count());
    std::fflush(stdout);
  }
  xcb_damage_destroy(connection, watched);
  xcb_disconnect(connection);
  return 0;
}
