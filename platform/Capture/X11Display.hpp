#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Capture/PixelBuffer.hpp"

namespace tallowmere::platform {

// One monitor of the X screen as RandR lists it. Its id is the atom of the monitor's name,
// which stays the same while the monitor is connected.
struct X11Monitor {
  std::uint32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool primary = false;
  bool operator==(const X11Monitor&) const = default;
};

// Picks the monitor to record: the wanted one when it is connected, else the primary one, else
// the first listed; nothing when there is none.
std::optional<X11Monitor> chooseMonitor(const std::vector<X11Monitor>& monitors, std::optional<std::uint32_t> wanted);

// The id of the monitor the X server (and Qt's screen of the same name) calls `name`: the atom of
// that name. Nothing without an X display or when the server knows no such name.
std::optional<std::uint32_t> x11MonitorID(const std::string& name);

// A connection to the X server named by DISPLAY, able to grab parts of the screen through
// shared memory (plain requests where shared memory is not offered) with or without the
// pointer. Used from one thread at a time.
class X11Display {
 public:
  // Fails with the connection's error code (positive), or -1.
  [[nodiscard]] static std::expected<std::unique_ptr<X11Display>, int> open();
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  // RandR's monitors, or the whole screen as one monitor (id 0) when RandR lists none.
  std::vector<X11Monitor> monitors();
  // 32-bit blue, green, red, unused pixels of the area; nothing when the grab failed.
  std::optional<PixelBuffer> grab(const X11Monitor& area, bool withCursor);
  // The same brought to `toWidth` x `toHeight` (`scaleInto`, the fourth byte then 255), scaled
  // from where the server put the pixels; the pointer is drawn before scaling.
  std::optional<PixelBuffer> grab(const X11Monitor& area, bool withCursor, int toWidth, int toHeight);
  // The same into `out`, whose width and height say the size wanted; its bytes are reused, so a
  // picture taken again and again costs no new memory. False when the grab failed.
  bool grabInto(const X11Monitor& area, bool withCursor, PixelBuffer& out);
  // Whether the screen may show something else than at the last true answer (or since it was
  // opened): the server reported drawing on it, or the pointer moved (from where the last answer
  // or grab with the pointer saw it) or changed its shape. Always true where the server makes no
  // damage reports. A grab after a true answer misses nothing: what is drawn from the answer on
  // makes the next call true. Never waits for the server: it reads the reports that came, and the
  // pointer's place asked at an earlier call that found nothing, so a move of the pointer alone
  // shows one call later than it came.
  bool changed();
  // Whether the server reports damage, so that `changed` can answer false.
  bool reportsChanges() const;
  // The connection broke (the server went away).
  bool broken() const;

  // Takes the listed windows that are on screen off it, and answers those it took, once the
  // server has taken them away; `showWindows` puts them back. Windows of other programs are
  // never touched: the caller lists only its own.
  std::vector<std::uint32_t> hideWindows(const std::vector<std::uint32_t>& windows);
  void showWindows(const std::vector<std::uint32_t>& windows);

  struct Parts;

 private:
  X11Display() = default;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tallowmere::platform
