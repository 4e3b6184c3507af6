#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "packages/formats/LocalDateTime.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The folder name of a recording, from the local time at which it started:
// "2026-03-04 090503", and "2026-03-04 090503 2" for a second recording started in that second.
// Fixed ASCII, independent of the locale.
namespace RecordingFolderName {

// The name for the start at its own UTC offset; a number of 2 or more is appended after a space.
std::string name(const marlowgate::Timestamp& start, std::int64_t number);

// The first of the bare name, then the names numbered 2, 3, 4 and so on, that is not taken.
std::string freeName(const marlowgate::Timestamp& start, const std::function<bool(const std::string&)>& isTaken);

// The wall-clock start a folder name encodes, or nothing when the name is not of this form.
std::optional<marlowgate::LocalDateTime> startTime(std::string_view name);

}  // namespace RecordingFolderName
}  // namespace tallowmere
