#pragma once

#include <string>
#include <string_view>

namespace tallowmere {

// Whether `address` is an https address as base::isHttpsAddress has it, its scheme in either case:
// the only kind of address a request carrying a key or an account token may go to.
bool isSecureAddress(std::string_view address);

// `path` (relative, such as "v1/audio/transcriptions") appended to a base address as path
// components: exactly one "/" joins them, whether or not the base ends with one.
std::string appendingPath(std::string_view base, std::string_view path);

}  // namespace tallowmere
