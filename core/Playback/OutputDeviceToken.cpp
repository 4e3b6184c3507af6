/*
 * Turns an audio device kind into a fixed word for the log; a value outside the listed kinds
 * leaves the switch and counts as "none".
 */
#include "core/Playback/OutputDeviceToken.hpp"

namespace tallowmere {

marlowgate::LogToken outputDeviceToken(AudioDeviceKind kind) {
  switch (kind) {
    case AudioDeviceKind::builtIn:
      return "built_in";
    case AudioDeviceKind::wired:
      return "wired";
    case AudioDeviceKind::bluetooth:
      return "bluetooth";
    case AudioDeviceKind::usb:
      return "usb";
    case AudioDeviceKind::virtualDevice:
      return "virtual";
    case AudioDeviceKind::other:
      return "other";
    case AudioDeviceKind::none:
      return "none";
  }
  return "none";
}

}  // namespace tallowmere
