/*
 * Captures errno as a value and words it through strerror.
 */
#include "base/SystemError.hpp"

#include <cerrno>
#include <cstring>

namespace base {

SystemError SystemError::last() { return SystemError{errno}; }

std::string SystemError::message() const { return std::strerror(number); }

}  // namespace base
