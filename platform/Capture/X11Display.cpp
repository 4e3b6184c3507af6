#include "platform/Capture/X11Display.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Capture/PixelScaling.hpp"

namespace tallowmere::platform {

std::optional<std::uint32_t> x11MonitorID(const std::string& name) {
  if (name.empty()) return std::nullopt;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  std::optional<std::uint32_t> id;
  if (xcb_connection_has_error(connection) == 0) {
    auto cookie = xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.data());
    if (auto* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
      if (reply->atom != XCB_ATOM_NONE) id = reply->atom;
      std::free(reply);
    }
  }
  xcb_disconnect(connection);
  return id;
}

std::optional<X11Monitor> chooseMonitor(const std::vector<X11Monitor>& monitors, std::optional<std::uint32_t> wanted) {
  if (wanted)
    for (const auto& monitor : monitors)
      if (monitor.id == *wanted) return monitor;
  for (const auto& monitor : monitors)
    if (monitor.primary) return monitor;
  if (monitors.empty()) return std::nullopt;
  return monitors.front();
}

struct X11Display::Parts {
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
  bool hasShm = false;
  bool hasFixes = false;
  bool hasRandr = false;
  // Damage reports on the root window (any drawing on the screen) and pointer shape changes.
  bool hasDamage = false;
  xcb_damage_damage_t damage = 0;
  std::uint8_t damageEvents = 0;
  std::uint8_t fixesEvents = 0;
  bool damaged = false;                        // drawn on since the last true `changed`
  std::optional<std::pair<int, int>> pointer;  // where it was at the last answer or grab
  std::optional<unsigned int> pointerQuery;    // a question for the pointer's place not yet answered
  xcb_shm_seg_t segment = 0;
  int shmId = -1;
  std::uint8_t* shared = nullptr;
  std::size_t sharedSize = 0;

  ~Parts() {
    forgetPointerQuery();
    dropSegment();
    if (connection) xcb_disconnect(connection);
  }

  // The pointer's place, asked at an earlier look, taken in when the server has answered; never
  // waits for the answer. A place other than the last one known is a change.
  void takePointerAnswer() {
    if (!pointerQuery) return;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(connection, *pointerQuery, &reply, &error)) return;
    pointerQuery.reset();
    std::free(error);
    if (!reply) return;
    const auto* where = static_cast<const xcb_query_pointer_reply_t*>(reply);
    const std::pair<int, int> now{where->root_x, where->root_y};
    if (pointer != now) damaged = true;
    pointer = now;
    std::free(reply);
  }

  void askPointer() {
    if (pointerQuery) return;
    pointerQuery = xcb_query_pointer(connection, screen->root).sequence;
    xcb_flush(connection);
  }

  void forgetPointerQuery() {
    if (pointerQuery && connection) xcb_discard_reply(connection, *pointerQuery);
    pointerQuery.reset();
  }

  void dropSegment() {
    if (shared) {
      xcb_shm_detach(connection, segment);
      xcb_flush(connection);
      shmdt(shared);
    }
    shared = nullptr;
    sharedSize = 0;
  }

  // A shared segment of at least `size` bytes attached on both sides; false when that fails.
  bool ensureSegment(std::size_t size) {
    if (shared && sharedSize >= size) return true;
    dropSegment();
    shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmId < 0) return false;
    void* address = shmat(shmId, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(shmId, IPC_RMID, nullptr);
      return false;
    }
    segment = xcb_generate_id(connection);
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, std::uint32_t(shmId), 0));
    // Marked for removal now: it goes away once both sides let go of it.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
      std::free(error);
      shmdt(address);
      return false;
    }
    shared = static_cast<std::uint8_t*>(address);
    sharedSize = size;
    return true;
  }
};

std::expected<std::unique_ptr<X11Display>, int> X11Display::open() {
  std::unique_ptr<X11Display> display(new X11Display());
  display->parts_ = std::make_unique<Parts>();
  Parts& parts = *display->parts_;
  int screenNumber = 0;
  parts.connection = xcb_connect(nullptr, &screenNumber);
  if (const int error = xcb_connection_has_error(parts.connection)) return std::unexpected(error);
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(parts.connection));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return std::unexpected(-1);
  parts.screen = screens.data;
  if (parts.screen->root_depth != 24 && parts.screen->root_depth != 32) return std::unexpected(-1);

  if (const auto* shm = xcb_get_extension_data(parts.connection, &xcb_shm_id); shm && shm->present) parts.hasShm = true;
  if (const auto* fixes = xcb_get_extension_data(parts.connection, &xcb_xfixes_id); fixes && fixes->present) {
    // The server answers cursor requests only once the client said which version it speaks.
    if (auto* version = xcb_xfixes_query_version_reply(parts.connection,
                                                       xcb_xfixes_query_version(parts.connection, 4, 0), nullptr)) {
      parts.hasFixes = true;
      parts.fixesEvents = fixes->first_event;
      xcb_xfixes_select_cursor_input(parts.connection, parts.screen->root,
                                     XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
      std::free(version);
    }
  }
  if (const auto* damage = xcb_get_extension_data(parts.connection, &xcb_damage_id); damage && damage->present) {
    if (auto* version = xcb_damage_query_version_reply(parts.connection,
                                                       xcb_damage_query_version(parts.connection, 1, 1), nullptr)) {
      // One report each time the screen's damage turns from nothing to something; subtracting it
      // (before each grab) asks for the next.
      parts.damage = xcb_generate_id(parts.connection);
      xcb_damage_create(parts.connection, parts.damage, parts.screen->root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      parts.hasDamage = true;
      parts.damageEvents = damage->first_event;
      std::free(version);
    }
  }
  if (parts.hasDamage) {
    // A new damage object reports the whole screen at once; that report says nothing new.
    xcb_damage_subtract(parts.connection, parts.damage, XCB_NONE, XCB_NONE);
    std::free(xcb_get_input_focus_reply(parts.connection, xcb_get_input_focus(parts.connection), nullptr));
    while (auto* event = xcb_poll_for_event(parts.connection)) std::free(event);
  }
  xcb_flush(parts.connection);
  if (const auto* randr = xcb_get_extension_data(parts.connection, &xcb_randr_id); randr && randr->present)
    parts.hasRandr = true;
  return display;
}

X11Display::~X11Display() = default;

bool X11Display::broken() const { return xcb_connection_has_error(parts_->connection) != 0; }

namespace {

bool isViewable(xcb_connection_t* connection, std::uint32_t window) {
  auto* reply = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  if (!reply) return false;  // no such window
  const bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

}  // namespace

std::vector<std::uint32_t> X11Display::hideWindows(const std::vector<std::uint32_t>& windows) {
  auto* connection = parts_->connection;
  std::vector<std::uint32_t> hidden;
  for (std::uint32_t window : windows) {
    if (!isViewable(connection, window)) continue;
    xcb_unmap_window(connection, window);
    hidden.push_back(window);
  }
  if (hidden.empty()) return hidden;
  // A reply after the unmaps means the server has carried them out; what lay below is exposed.
  for (std::uint32_t window : hidden) (void)isViewable(connection, window);
  return hidden;
}

void X11Display::showWindows(const std::vector<std::uint32_t>& windows) {
  auto* connection = parts_->connection;
  for (std::uint32_t window : windows) xcb_map_window(connection, window);
  if (windows.empty()) return;
  // As with the unmaps: a reply after the maps means the windows are back when the screenshot returns.
  (void)isViewable(connection, windows.back());
}

std::vector<X11Monitor> X11Display::monitors() {
  std::vector<X11Monitor> monitors;
  auto* connection = parts_->connection;
  if (parts_->hasRandr) {
    if (auto* reply = xcb_randr_get_monitors_reply(
            connection, xcb_randr_get_monitors(connection, parts_->screen->root, 1), nullptr)) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it))
        monitors.push_back(
            {it.data->name, it.data->x, it.data->y, it.data->width, it.data->height, it.data->primary != 0});
      std::free(reply);
    }
  }
  if (monitors.empty())
    monitors.push_back({0, 0, 0, parts_->screen->width_in_pixels, parts_->screen->height_in_pixels, true});
  return monitors;
}

bool X11Display::reportsChanges() const { return parts_->hasDamage; }

bool X11Display::changed() {
  Parts& parts = *parts_;
  if (!parts.hasDamage || broken()) return true;
  auto* connection = parts.connection;
  while (auto* event = xcb_poll_for_event(connection)) {
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == parts.damageEvents + XCB_DAMAGE_NOTIFY) parts.damaged = true;
    if (parts.hasFixes && type == parts.fixesEvents + XCB_XFIXES_CURSOR_NOTIFY) parts.damaged = true;
    std::free(event);
  }
  // The pointer is drawn here, not by the server: its moves are no damage of the screen. Its
  // place is asked at one look and read at a later one: a look that waited for the answer waited
  // as long as a busy server took to come round to it (tens of milliseconds beside a player
  // drawing a large film), and the grab after it, timed by then, missed its slot.
  parts.takePointerAnswer();
  if (!parts.damaged) {
    parts.askPointer();
    return false;
  }
  // What is drawn from now on is reported anew, so nothing drawn during the grab is missed.
  parts.damaged = false;
  xcb_damage_subtract(connection, parts.damage, XCB_NONE, XCB_NONE);
  xcb_flush(connection);
  return true;
}

std::optional<PixelBuffer> X11Display::grab(const X11Monitor& area, bool withCursor) {
  return grab(area, withCursor, area.width, area.height);
}

std::optional<PixelBuffer> X11Display::grab(const X11Monitor& area, bool withCursor, int toWidth, int toHeight) {
  PixelBuffer picture;
  picture.width = toWidth;
  picture.height = toHeight;
  if (!grabInto(area, withCursor, picture)) return std::nullopt;
  return picture;
}

bool X11Display::grabInto(const X11Monitor& area, bool withCursor, PixelBuffer& picture) {
  if (area.width <= 0 || area.height <= 0 || broken()) return false;
  auto* connection = parts_->connection;
  const auto root = parts_->screen->root;
  const int bytesPerRow = area.width * 4;
  const std::size_t size = std::size_t(bytesPerRow) * std::size_t(area.height);

  // The pixels stay where the server put them (the shared segment, or the reply) while the
  // pointer is drawn over them and they are scaled: a picture of 2560 x 1440 is 14.7 MB.
  std::uint8_t* pixels = nullptr;
  std::vector<std::uint8_t> copied;
  // Where the pointer is and how it looks, asked together with the pixels: one wait for the
  // server, not two. The grab answers the pointer's place, so a question still open is moot.
  std::optional<xcb_xfixes_get_cursor_image_cookie_t> cursorAsked;
  const auto takeCursor = [&]() -> xcb_xfixes_get_cursor_image_reply_t* {
    if (!cursorAsked) return nullptr;
    auto* cursor = xcb_xfixes_get_cursor_image_reply(connection, *cursorAsked, nullptr);
    cursorAsked.reset();
    return cursor;
  };
  if (parts_->hasShm && parts_->ensureSegment(size)) {
    auto cookie =
        xcb_shm_get_image(connection, root, std::int16_t(area.x), std::int16_t(area.y), std::uint16_t(area.width),
                          std::uint16_t(area.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, parts_->segment, 0);
    if (withCursor && parts_->hasFixes) cursorAsked = xcb_xfixes_get_cursor_image(connection);
    if (auto* reply = xcb_shm_get_image_reply(connection, cookie, nullptr)) {
      pixels = parts_->shared;
      std::free(reply);
    } else {
      parts_->hasShm = false;  // a remote server cannot reach our memory: use plain requests
    }
  }
  if (!pixels) {
    auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(area.x), std::int16_t(area.y),
                                std::uint16_t(area.width), std::uint16_t(area.height), ~0u);
    if (withCursor && parts_->hasFixes && !cursorAsked) cursorAsked = xcb_xfixes_get_cursor_image(connection);
    auto* reply = xcb_get_image_reply(connection, cookie, nullptr);
    if (reply) {
      const auto length = std::size_t(xcb_get_image_data_length(reply));
      if (length >= size) copied.assign(xcb_get_image_data(reply), xcb_get_image_data(reply) + size);
      std::free(reply);
    }
    if (copied.empty()) {
      std::free(takeCursor());
      return false;
    }
    pixels = copied.data();
  }

  if (cursorAsked) {
    parts_->forgetPointerQuery();
    if (auto* cursor = takeCursor()) {
      const auto* words = xcb_xfixes_get_cursor_image_cursor_image(cursor);
      const auto count = std::size_t(xcb_xfixes_get_cursor_image_cursor_image_length(cursor));
      drawCursor(pixels, area.width, area.height, bytesPerRow, {words, count}, cursor->width, cursor->height,
                 cursor->x - cursor->xhot - area.x, cursor->y - cursor->yhot - area.y);
      parts_->pointer = std::pair<int, int>{cursor->x, cursor->y};
      std::free(cursor);
    }
  }

  if (picture.width == area.width && picture.height == area.height) {
    if (!copied.empty()) {
      picture.bytes = std::move(copied);
    } else {
      picture.bytes.assign(pixels, pixels + size);
    }
    picture.bytesPerRow = bytesPerRow;
  } else {
    scaleInto(pixels, area.width, area.height, bytesPerRow, picture);
  }
  return true;
}

}  // namespace tallowmere::platform
