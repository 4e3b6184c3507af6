/*
 * Converts the capture enums to and from text through base's shared templates, and gives audio
 * device kinds separate fixed words for the log.
 */
#include "core/Capture/DeviceKinds.hpp"

namespace tallowmere {

std::string_view toText(AudioDeviceKind kind) { return base::toText(kind); }
std::optional<AudioDeviceKind> audioDeviceKindFromText(std::string_view text) {
  return base::fromText<AudioDeviceKind>(text);
}

marlowgate::LogToken logToken(AudioDeviceKind kind) {
  // With no default case, a compiler that checks enum switches can warn when a new kind has no
  // word here.
  switch (kind) {
    case AudioDeviceKind::builtIn: return "built_in";
    case AudioDeviceKind::wired: return "wired";
    case AudioDeviceKind::bluetooth: return "bluetooth";
    case AudioDeviceKind::usb: return "usb";
    case AudioDeviceKind::virtualDevice: return "virtual";
    case AudioDeviceKind::other: return "other";
    case AudioDeviceKind::none: return "none";
  }
  // Reached only by a value outside the listed kinds, such as one cast from an integer.
  return "none";
}

std::string_view toText(RecordingSource source) { return base::toText(source); }
std::optional<RecordingSource> recordingSourceFromText(std::string_view text) {
  return base::fromText<RecordingSource>(text);
}

std::string_view toText(CameraKind kind) { return base::toText(kind); }
std::optional<CameraKind> cameraKindFromText(std::string_view text) { return base::fromText<CameraKind>(text); }

}  // namespace tallowmere
