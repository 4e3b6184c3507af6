#include "platform/App/ShutdownWatch.hpp"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <optional>

#include "platform/Capture/Logind.hpp"
#include "platform/Capture/LogindDelayLock.hpp"

namespace tallowmere::platform {

struct ShutdownWatch::State {
  std::function<void()> willShutDown;
  base::MainQueue* mainQueue = nullptr;
  std::atomic<bool> running{true};
  std::optional<Logind> logind;  // used on the watch's thread only, after construction
  sd_bus_slot* slot = nullptr;
  LogindDelayLock delay;
  std::weak_ptr<State> self;

  ~State() { sd_bus_slot_unref(slot); }
};

namespace {

int onShutdown(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* state = static_cast<ShutdownWatch::State*>(data);
  int starting = 0;
  if (sd_bus_message_read(message, "b", &starting) < 0 || !starting) return 0;
  auto shared = state->self.lock();
  if (!shared) return 0;
  // logind goes on once the lock is closed: after the main thread has finished the recording.
  state->mainQueue->post([shared] {
    if (shared->running && shared->willShutDown) shared->willShutDown();
    shared->delay.release();
  });
  return 0;
}

}  // namespace

ShutdownWatch::ShutdownWatch(std::function<void()> willShutDown, base::MainQueue& mainQueue)
    : state_(std::make_shared<State>()) {
  state_->willShutDown = std::move(willShutDown);
  state_->mainQueue = &mainQueue;
  state_->self = state_;
  state_->logind = Logind::connect();
  if (!state_->logind) return;
  state_->delay.take(state_->logind->inhibit("shutdown", "Finishing the recording before shutdown", "delay"));
  sd_bus* bus = state_->logind->bus();
  // In place before the constructor returns, so no signal sent after it is missed.
  sd_bus_match_signal(bus, &state_->slot, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                      "PrepareForShutdown", onShutdown, state_.get());
  thread_ = std::thread([state = state_, bus] {
    while (state->running) {
      while (sd_bus_process(bus, nullptr) > 0) {
      }
      pollfd watched{sd_bus_get_fd(bus), short(sd_bus_get_events(bus)), 0};
      // A short timeout keeps the destructor prompt without a wake-up pipe.
      ::poll(&watched, 1, 100);
    }
  });
}

ShutdownWatch::~ShutdownWatch() {
  state_->running = false;
  if (thread_.joinable()) thread_.join();
  state_->delay.release();
}

bool ShutdownWatch::holdsDelay() const { return state_->delay.isHeld(); }

}  // namespace tallowmere::platform
