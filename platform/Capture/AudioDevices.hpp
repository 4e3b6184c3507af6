#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Formats/DeviceKinds.hpp"
#include "platform/Capture/SoundServer.hpp"

namespace tallowmere::platform {

// The facts about the machine's audio devices that the sources and the engine need, read afresh
// from the sound server on every call.
class AudioDevices {
 public:
  explicit AudioDevices(std::shared_ptr<SoundServer> server) : server_(std::move(server)) {}

  // The one rule that turns a device into the kind a recording stores.
  static AudioDeviceKind kind(const AudioDeviceFacts& device);

  std::optional<AudioDeviceFacts> defaultInput();
  std::optional<AudioDeviceFacts> defaultOutput();
  // `none` when there is no default device.
  AudioDeviceKind defaultInputKind();
  AudioDeviceKind defaultOutputKind();
  // The first source, in the server's order, that is the computer's own microphone.
  std::optional<AudioDeviceFacts> builtInInput();

  SoundServer& server() { return *server_; }

 private:
  std::shared_ptr<SoundServer> server_;
};

}  // namespace tallowmere::platform
