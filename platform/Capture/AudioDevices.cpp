/*
 * Sorts audio devices into kinds by their property strings and active port, and uses that rule to
 * describe the default devices and to find the computer's own microphone. The rule is a chain of
 * tests in which the first match decides. A default device is found in two steps, its name and
 * then the device of that name, and when either gives nothing the kind is `none`.
 */
#include "platform/Capture/AudioDevices.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tallowmere::platform {
namespace {

// A missing property reads as an empty text, so callers treat absent and empty alike.
std::string property(const AudioDeviceFacts& device, const std::string& key) {
  auto found = device.properties.find(key);
  return found == device.properties.end() ? std::string() : found->second;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A device that no hardware stands behind: null sinks, filters, loopbacks, remaps, monitors.
bool isVirtual(const AudioDeviceFacts& device) {
  const auto deviceClass = property(device, "device.class");
  if (deviceClass == "abstract" || deviceClass == "filter" || deviceClass == "monitor") return true;
  if (device.isMonitor || property(device, "node.virtual") == "true") return true;
  // One of the three is enough to count as hardware: a device with only "device.api" set passes
  // this test, one with none of them is virtual.
  return property(device, "device.bus").empty() && property(device, "device.api").empty() &&
         property(device, "alsa.card").empty();
}

// Earphones or a headset on the machine's own jack, told by the active port.
bool isOnTheJack(const AudioDeviceFacts& device) {
  if (device.activePortType == "headphones" || device.activePortType == "headset") return true;
  // The port's name helps when its type is neither of the two: "analog-output-headphones" contains
  // "headphone".
  return contains(device.activePortName, "headphone") || contains(device.activePortName, "headset");
}

// Digital outputs of the machine's own card (HDMI, S/PDIF) are neither its speakers nor a jack.
bool isDigitalLink(const AudioDeviceFacts& device) {
  if (device.activePortType == "hdmi" || device.activePortType == "spdif") return true;
  // ALSA calls S/PDIF links iec958.
  return contains(device.activePortName, "hdmi") || contains(device.activePortName, "iec958");
}

bool isOnTheBoard(const AudioDeviceFacts& device) {
  static constexpr std::array<std::string_view, 4> boardBuses{"pci", "isa", "platform", "soc"};
  const auto bus = property(device, "device.bus");
  // The form factor alone suffices, even when the bus is unknown.
  return property(device, "device.form_factor") == "internal" ||
         std::find(boardBuses.begin(), boardBuses.end(), bus) != boardBuses.end();
}

}  // namespace

AudioDeviceKind AudioDevices::kind(const AudioDeviceFacts& device) {
  // This comes first because a virtual device can carry a real bus: the monitor of a USB card may
  // say "usb" and is still virtual.
  if (isVirtual(device)) return AudioDeviceKind::virtualDevice;
  const auto bus = property(device, "device.bus");
  const auto api = property(device, "device.api");
  if (bus == "bluetooth" || api == "bluez5" || api == "bluez") return AudioDeviceKind::bluetooth;
  if (bus == "usb") return AudioDeviceKind::usb;
  // The port matters only for devices on the board: a USB headset has already been answered as
  // `usb`. An HDMI output on the "pci" bus fails this test and becomes `other`.
  if (isOnTheBoard(device) && !isDigitalLink(device))
    return isOnTheJack(device) ? AudioDeviceKind::wired : AudioDeviceKind::builtIn;
  return AudioDeviceKind::other;
}

std::optional<AudioDeviceFacts> AudioDevices::defaultInput() {
  auto name = server_->defaultSourceName();
  if (!name || name->empty()) return std::nullopt;
  return server_->source(*name);
}

std::optional<AudioDeviceFacts> AudioDevices::defaultOutput() {
  auto name = server_->defaultSinkName();
  if (!name || name->empty()) return std::nullopt;
  return server_->sink(*name);
}

AudioDeviceKind AudioDevices::defaultInputKind() {
  auto device = defaultInput();
  return device ? kind(*device) : AudioDeviceKind::none;
}

AudioDeviceKind AudioDevices::defaultOutputKind() {
  auto device = defaultOutput();
  return device ? kind(*device) : AudioDeviceKind::none;
}

std::optional<AudioDeviceFacts> AudioDevices::builtInInput() {
  for (auto& source : server_->sources()) {
    // The kind of a monitor is virtual anyway; this only spares the work.
    if (source.isMonitor) continue;
    const auto sourceKind = kind(source);
    // `wired` counts too, since a board source changes from `builtIn` to `wired` when its active
    // port is a headset. USB and Bluetooth microphones are passed over.
    if (sourceKind == AudioDeviceKind::builtIn || sourceKind == AudioDeviceKind::wired) return source;
  }
  return std::nullopt;
}

}  // namespace tallowmere::platform
