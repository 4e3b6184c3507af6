/*
 * Turns the sound server's change notices into events about the default input: moved, gone, new
 * format, or muted. The server's callback only passes the notice to a serial queue, where a fresh
 * reading is compared with the remembered device and the difference reported. Stopping sets a
 * flag, ends the subscription and then shuts the queue down.
 */
#include "platform/Capture/InputDeviceWatcher.hpp"

#include <mutex>
#include <optional>

#include "base/SerialQueue.hpp"
#include "platform/Capture/AudioDevices.hpp"

namespace tallowmere::platform {

// Shared, with callbacks and queued jobs holding weak references: one that comes after the
// watcher's end finds nothing, and one already running keeps the state alive until it returns.
struct InputDeviceWatcher::State {
  std::shared_ptr<SoundServer> server;
  Report report;
  base::SerialQueue queue{"app.tallowmere.input-device-watcher"};
  std::mutex lock;  // guards `watched`, `stopped` and `subscription`
  std::optional<AudioDeviceFacts> watched;
  bool stopped = false;
  std::unique_ptr<SoundServer::Subscription> subscription;

  // On the queue. Reads the server without the lock, compares under it, reports after it.
  void changed(const SoundServerChange& change) {
    // One notice can yield two events: when format and mute state both differ, the format goes out
    // first.
    std::optional<SourceEvent> first, second;
    if (change.kind == SoundServerChange::Kind::defaults) {
      AudioDevices devices(server);
      auto input = devices.defaultInput();
      std::lock_guard guard(lock);
      if (stopped) return;
      const bool sameDevice = input && watched && input->name == watched->name;
      // The server says only that some default changed: report the input only when it moved.
      if (!input && watched) first = SourceEvent{SourceEvent::InputRouteChanged{{InputRouteChange::Dead{}}}};
      if (input && !sameDevice)
        first = SourceEvent{SourceEvent::InputRouteChanged{{InputRouteChange::Device{AudioDevices::kind(*input)}}}};
      // Stored even when the name is unchanged, so that the index used to match later notices
      // stays current.
      watched = input;
    } else if (change.kind == SoundServerChange::Kind::sourceRemoved) {
      std::lock_guard guard(lock);
      if (stopped || !watched || watched->index != change.index) return;
      // Forgetting the device also prevents a second report: a following change of defaults
      // without an input finds nothing watched.
      watched.reset();
      first = SourceEvent{SourceEvent::InputRouteChanged{{InputRouteChange::Dead{}}}};
    } else if (change.kind == SoundServerChange::Kind::source) {
      std::string name;
      {
        std::lock_guard guard(lock);
        if (stopped || !watched || watched->index != change.index) return;
        // The name is copied so that the server can be asked without the lock.
        name = watched->name;
      }
      auto now = server->source(name);
      std::lock_guard guard(lock);
      // The lock was free during the reading, so a stop may have come in between and everything is
      // checked again.
      if (stopped || !now || !watched || watched->name != name) return;
      if (now->sampleRate != watched->sampleRate || now->channels != watched->channels)
        first = SourceEvent{SourceEvent::InputRouteChanged{{InputRouteChange::Format{now->sampleRate, now->channels}}}};
      if (now->muted != watched->muted) second = SourceEvent{SourceEvent::InputMuted{now->muted}};
      watched = now;
    }
    // Sent without the lock, so a handler may call `stop`, which takes it.
    if (first) report(*first);
    if (second) report(*second);
  }
};

InputDeviceWatcher::InputDeviceWatcher(std::shared_ptr<SoundServer> server, Report report)
    : state_(std::make_shared<State>()) {
  state_->server = std::move(server);
  state_->report = std::move(report);
  AudioDevices devices(state_->server);
  auto watched = devices.defaultInput();
  std::weak_ptr<State> weak = state_;
  auto subscription = state_->server->subscribe([weak](const SoundServerChange& change) {
    auto state = weak.lock();
    if (!state) return;
    // The queue is part of the state, so a job with a strong reference would let the state keep
    // itself alive while it waits.
    state->queue.async([weak, change] {
      if (auto state = weak.lock()) state->changed(change);
    });
  });
  std::lock_guard guard(state_->lock);
  state_->watched = std::move(watched);
  state_->subscription = std::move(subscription);
}

InputDeviceWatcher::~InputDeviceWatcher() { stop(); }

void InputDeviceWatcher::stop() {
  std::unique_ptr<SoundServer::Subscription> subscription;
  {
    std::lock_guard guard(state_->lock);
    state_->stopped = true;
    // Moved out so that the subscription is destroyed after the lock is released.
    subscription = std::move(state_->subscription);
  }
  subscription.reset();
  // A stop from within a report runs on the queue itself and skips the shutdown; the flag then
  // silences the changes still queued.
  if (!state_->queue.isCurrent()) state_->queue.shutdown();
}

}  // namespace tallowmere::platform
