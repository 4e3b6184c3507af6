#pragma once

#include <cstdint>
#include <variant>

#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere {

// How the microphone's input route changed.
struct InputRouteChange {
  // The system's default input is now a device of this kind (`none` when there is none).
  struct Device {
    AudioDeviceKind kind = AudioDeviceKind::none;
    bool operator==(const Device&) const = default;
  };
  // The watched input's rate or channel count changed.
  struct Format {
    double sampleRate = 0;
    int channels = 0;
    bool operator==(const Format&) const = default;
  };
  // The watched input went away, or the default input could not be read.
  struct Dead {
    bool operator==(const Dead&) const = default;
  };

  std::variant<Device, Format, Dead> value;
  bool operator==(const InputRouteChange&) const = default;
};

// What an audio source reports after it has started; the handler may run on any thread.
struct SourceEvent {
  // The source now records from a device of this kind.
  struct DeviceChanged {
    AudioDeviceKind kind = AudioDeviceKind::none;
    bool operator==(const DeviceChanged&) const = default;
  };
  // The source stopped delivering audio; platform status, -1 when unknown.
  struct Failed {
    std::int32_t status = -1;
    bool operator==(const Failed&) const = default;
  };
  struct InputRouteChanged {
    InputRouteChange change;
    bool operator==(const InputRouteChanged&) const = default;
  };
  struct InputMuted {
    bool muted = false;
    bool operator==(const InputMuted&) const = default;
  };
  // The microphone's capture set-up changed; a restart of the source follows at once.
  struct EngineConfigurationChanged {
    bool operator==(const EngineConfigurationChanged&) const = default;
  };

  std::variant<DeviceChanged, Failed, InputRouteChanged, InputMuted, EngineConfigurationChanged> value;
  bool operator==(const SourceEvent&) const = default;
};

}  // namespace tallowmere
