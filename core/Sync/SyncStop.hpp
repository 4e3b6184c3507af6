#pragma once

#include <expected>
#include <variant>

#include "base/Files.hpp"
#include "core/Service/ServiceError.hpp"

namespace tallowmere {

// Why a record sync pass stops short of the service's answers.
enum class SyncStop {
  notAllowed,       // sync may not run now
  writeRefused,     // a file of a record folder could not be written whole
  localUnreadable,  // a local document is there but cannot be read
  cancelled,        // sync was stopped while the pass ran
};

// Everything that ends a pass: the service's error, one of the stops above, or a file-system
// failure (a record folder that cannot be made).
using SyncFailure = std::variant<ServiceError, SyncStop, base::files::FileError>;

template <typename T>
using SyncResult = std::expected<T, SyncFailure>;

inline bool isStop(const SyncFailure& failure, SyncStop stop) {
  const auto* found = std::get_if<SyncStop>(&failure);
  return found && *found == stop;
}

}  // namespace tallowmere
