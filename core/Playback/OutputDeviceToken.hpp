#pragma once

#include "core/Formats/DeviceKinds.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// The kind of the output device as the word of a log line ("built_in", "bluetooth", ...).
marlowgate::LogToken outputDeviceToken(AudioDeviceKind kind);

}  // namespace tallowmere
