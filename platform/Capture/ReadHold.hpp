#pragma once

#include <vector>

#include <pulse/mainloop-api.h>

namespace tallowmere::platform {

// Lets the owner of a sound-server connection keep its loop from reading the server's socket for
// a moment while it still writes to it. A question sent meanwhile reaches the server before this
// side takes anything off the socket, and a server whose queue for this side is full can make
// room in it only once this side reads: so it answers before it takes more audio in.
//
// Installed on the loop's own api before the context is made (it passes the socket's events
// through itself); used on the loop's thread, or with the loop's lock held. It outlives the loop,
// whose last events it still hears of as the loop is freed.
class ReadHold {
 public:
  explicit ReadHold(pa_mainloop_api* api);
  ~ReadHold();
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

  void hold();
  void release();
  bool held() const { return held_; }

  struct Event;

 private:
  static pa_io_event* ioNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events, pa_io_event_cb_t callback,
                            void* userdata);
  static void ioEnable(pa_io_event* event, pa_io_event_flags_t events);
  static void ioFree(pa_io_event* event);
  static void ioSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t destroy);
  static void passOn(pa_mainloop_api* api, pa_io_event* real, int fd, pa_io_event_flags_t events, void* userdata);
  static void destroyed(pa_mainloop_api* api, pa_io_event* real, void* userdata);
  pa_io_event_flags_t allowed(pa_io_event_flags_t events) const;

  pa_mainloop_api* api_;
  pa_mainloop_api original_;
  bool held_ = false;
  std::vector<Event*> events_;
};

}  // namespace tallowmere::platform
