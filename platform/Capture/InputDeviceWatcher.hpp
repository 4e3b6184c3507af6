#pragma once

#include <functional>
#include <memory>

#include "core/Capture/SourceEvent.hpp"
#include "platform/Capture/SoundServer.hpp"

namespace tallowmere::platform {

// Follows the system's default input while a microphone source runs and reports, on its own
// queue "app.tallowmere.input-device-watcher": a new default input (its kind), no default input
// or a watched input that went away (dead), a changed rate or channel count, and muting. It
// reports only changes: the first report comes after construction.
class InputDeviceWatcher {
 public:
  using Report = std::function<void(const SourceEvent&)>;

  InputDeviceWatcher(std::shared_ptr<SoundServer> server, Report report);
  ~InputDeviceWatcher();  // stops
  InputDeviceWatcher(const InputDeviceWatcher&) = delete;
  InputDeviceWatcher& operator=(const InputDeviceWatcher&) = delete;

  // Nothing is reported afterwards; a second stop does nothing.
  void stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tallowmere::platform
