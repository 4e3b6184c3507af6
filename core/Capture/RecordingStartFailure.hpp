#pragma once

#include <optional>

#include "base/Files.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace tallowmere {

// Failures of a recording's start: a file could not be made, or the first details could not be
// written.
struct RecordingStartFailure {
  std::optional<base::files::FileError> file;
  std::optional<marlowgate::FormatFailure> details;
};

}  // namespace tallowmere
