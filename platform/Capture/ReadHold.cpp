#include "platform/Capture/ReadHold.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

namespace tallowmere::platform {

// One event of the loop as the context sees it: the loop's own event behind it, and what the
// context asked of it.
struct ReadHold::Event {
  ReadHold* owner = nullptr;
  pa_io_event* real = nullptr;
  pa_io_event_flags_t wanted = PA_IO_EVENT_NULL;
  pa_io_event_cb_t callback = nullptr;
  void* userdata = nullptr;
  pa_io_event_destroy_cb_t destroy = nullptr;
  bool freed = false;  // the loop frees the real event at its next turn; it is not touched again
};

namespace {

// The loop's api hands its functions nothing but the api itself: each hold is found by it.
std::mutex& readHoldsLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::pair<pa_mainloop_api*, ReadHold*>>& readHolds() {
  static std::vector<std::pair<pa_mainloop_api*, ReadHold*>> holds;
  return holds;
}

ReadHold::Event* eventOf(pa_io_event* event) { return reinterpret_cast<ReadHold::Event*>(event); }
pa_io_event* asEvent(ReadHold::Event* event) { return reinterpret_cast<pa_io_event*>(event); }

}  // namespace

ReadHold::ReadHold(pa_mainloop_api* api) : api_(api), original_(*api) {
  {
    std::lock_guard guard(readHoldsLock());
    readHolds().emplace_back(api, this);
  }
  api->io_new = ioNew;
  api->io_enable = ioEnable;
  api->io_free = ioFree;
  api->io_set_destroy = ioSetDestroy;
}

ReadHold::~ReadHold() {
  std::lock_guard guard(readHoldsLock());
  std::erase_if(readHolds(), [&](const auto& entry) { return entry.second == this; });
  for (Event* event : events_) delete event;
}

pa_io_event_flags_t ReadHold::allowed(pa_io_event_flags_t events) const {
  return held_ ? pa_io_event_flags_t(events & ~PA_IO_EVENT_INPUT) : events;
}

void ReadHold::hold() {
  if (held_) return;
  held_ = true;
  for (Event* event : events_)
    if (!event->freed) original_.io_enable(event->real, allowed(event->wanted));
}

void ReadHold::release() {
  if (!held_) return;
  held_ = false;
  for (Event* event : events_)
    if (!event->freed) original_.io_enable(event->real, event->wanted);
}

pa_io_event* ReadHold::ioNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events, pa_io_event_cb_t callback,
                             void* userdata) {
  ReadHold* owner = nullptr;
  {
    std::lock_guard guard(readHoldsLock());
    for (const auto& [held, hold] : readHolds())
      if (held == api) owner = hold;
  }
  if (!owner) return nullptr;
  auto* event = new Event{owner, nullptr, events, callback, userdata};
  event->real = owner->original_.io_new(api, fd, owner->allowed(events), passOn, event);
  if (!event->real) {
    delete event;
    return nullptr;
  }
  owner->original_.io_set_destroy(event->real, destroyed);
  owner->events_.push_back(event);
  return asEvent(event);
}

void ReadHold::ioEnable(pa_io_event* handle, pa_io_event_flags_t events) {
  Event* event = eventOf(handle);
  event->wanted = events;
  event->owner->original_.io_enable(event->real, event->owner->allowed(events));
}

void ReadHold::ioFree(pa_io_event* handle) {
  Event* event = eventOf(handle);
  event->freed = true;
  event->owner->original_.io_free(event->real);
}

void ReadHold::ioSetDestroy(pa_io_event* handle, pa_io_event_destroy_cb_t destroy) {
  eventOf(handle)->destroy = destroy;
}

// The loop polled before the hold began may still report input: it waits for the release.
void ReadHold::passOn(pa_mainloop_api* api, pa_io_event*, int fd, pa_io_event_flags_t events, void* userdata) {
  Event* event = static_cast<Event*>(userdata);
  const auto passed = event->owner->allowed(events);
  if (passed != PA_IO_EVENT_NULL) event->callback(api, asEvent(event), fd, passed, event->userdata);
}

void ReadHold::destroyed(pa_mainloop_api* api, pa_io_event*, void* userdata) {
  Event* event = static_cast<Event*>(userdata);
  if (event->destroy) event->destroy(api, asEvent(event), event->userdata);
  std::erase(event->owner->events_, event);
  delete event;
}

}  // namespace tallowmere::platform
