#pragma once

#include <string>

namespace base {

// The system's error number (errno) from a failed call, as its own type, so that it is never
// taken for a count, a status of another library or a success.
struct SystemError {
  int number = 0;

  // errno as it is now: take it straight after the call that failed.
  static SystemError last();
  std::string message() const;
  bool operator==(const SystemError&) const = default;
};

}  // namespace base
