#include "platform/Capture/SystemEvents.hpp"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <utility>

#include "platform/Capture/Logind.hpp"
#include "platform/Capture/LogindDelayLock.hpp"

namespace tallowmere::platform {
namespace {

int countMounts(int fd) {
  if (fd < 0) return 0;
  ::lseek(fd, 0, SEEK_SET);
  int lines = 0;
  char buffer[4096];
  for (;;) {
    const auto got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i)
      if (buffer[i] == '\n') ++lines;
  }
  return lines;
}

}  // namespace

struct SystemEvents::State {
  Callbacks callbacks;
  base::MainQueue* mainQueue = nullptr;
  std::atomic<bool> running{true};
  std::optional<Logind> logind;  // used on the events thread only
  LogindDelayLock delay;
  int mounts = -1;
  int mountCount = 0;

  void takeDelay() {
    if (logind) delay.take(logind->inhibit("sleep", "Closing the recording before sleep", "delay"));
  }

  std::weak_ptr<State> self;

  sd_bus_slot* sleepSlot = nullptr;
  sd_bus_slot* lockSlot = nullptr;
  sd_bus_slot* unlockSlot = nullptr;

  ~State() {
    sd_bus_slot_unref(sleepSlot);
    sd_bus_slot_unref(lockSlot);
    sd_bus_slot_unref(unlockSlot);
    if (mounts >= 0) ::close(mounts);
  }

  // Runs one callback on the main thread unless the events stopped meanwhile; the posted work
  // keeps the state alive.
  void post(std::function<void()> Callbacks::*which, std::optional<unsigned> thenReleaseDelay = std::nullopt) {
    auto shared = self.lock();
    if (!shared) return;
    mainQueue->post([shared, which, thenReleaseDelay] {
      if (shared->running && shared->callbacks.*which) (shared->callbacks.*which)();
      // The delay lock goes only if it is still the one taken before that sleep: a late release
      // after a sleep that did not wait must not give up the lock already taken for the next one.
      if (thenReleaseDelay) shared->delay.release(*thenReleaseDelay);
    });
  }
};

namespace {

using State = SystemEvents::State;
using Callbacks = SystemEvents::Callbacks;

int onSleep(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* state = static_cast<State*>(data);
  int sleeping = 0;
  if (sd_bus_message_read(message, "b", &sleeping) < 0) return 0;
  if (sleeping) {
    // The delay lock goes only once the recording has closed its cut, that is when
    // `willSleep` has returned on the main thread.
    state->post(&Callbacks::willSleep, state->delay.taken());
  } else {
    state->takeDelay();
    state->post(&Callbacks::didWake);
  }
  return 0;
}
int onLock(sd_bus_message*, void* data, sd_bus_error*) {
  static_cast<State*>(data)->post(&Callbacks::screenLocked);
  return 0;
}
int onUnlock(sd_bus_message*, void* data, sd_bus_error*) {
  static_cast<State*>(data)->post(&Callbacks::screenUnlocked);
  return 0;
}

}  // namespace

SystemEvents::SystemEvents(Callbacks callbacks, base::MainQueue& mainQueue) : state_(std::make_shared<State>()) {
  state_->callbacks = std::move(callbacks);
  state_->mainQueue = &mainQueue;
  state_->self = state_;
  state_->logind = Logind::connect();
  state_->mounts = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
  state_->mountCount = countMounts(state_->mounts);
  state_->takeDelay();

  // The matches are in place before the constructor returns, so no signal sent after it is missed.
  sd_bus* bus = state_->logind ? state_->logind->bus() : nullptr;
  auto* self = state_.get();
  if (bus) {
    sd_bus_match_signal(bus, &state_->sleepSlot, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                        "PrepareForSleep", onSleep, self);
    if (auto session = state_->logind->sessionPath()) {
      sd_bus_match_signal(bus, &state_->lockSlot, nullptr, session->c_str(), "org.freedesktop.login1.Session", "Lock",
                          onLock, self);
      sd_bus_match_signal(bus, &state_->unlockSlot, nullptr, session->c_str(), "org.freedesktop.login1.Session",
                          "Unlock", onUnlock, self);
    }
  }

  thread_ = std::thread([state = state_, bus] {
    while (state->running) {
      if (bus)
        while (sd_bus_process(bus, nullptr) > 0) {
        }
      pollfd watched[2]{};
      int count = 0;
      if (bus) {
        watched[count].fd = sd_bus_get_fd(bus);
        watched[count].events = short(sd_bus_get_events(bus));
        ++count;
      }
      if (state->mounts >= 0) {
        watched[count].fd = state->mounts;
        watched[count].events = POLLPRI;
        ++count;
      }
      // A short timeout keeps `stop` prompt without a wake-up pipe.
      ::poll(watched, nfds_t(count), 100);
      if (state->mounts >= 0 && (watched[count - 1].revents & (POLLPRI | POLLERR))) {
        const int now = countMounts(state->mounts);
        const int before = std::exchange(state->mountCount, now);
        if (now > before) state->post(&Callbacks::volumeMounted);
        if (now < before) state->post(&Callbacks::volumeUnmounted);
      }
    }
  });
}

SystemEvents::~SystemEvents() { stop(); }

void SystemEvents::stop() {
  state_->running = false;
  if (thread_.joinable()) thread_.join();
  state_->delay.release();
}

bool SystemEvents::holdsSleepDelay() const { return state_->delay.isHeld(); }

}  // namespace tallowmere::platform
