#pragma once

#include <string>
#include <string_view>

namespace base {

// `path` (relative, such as "v1/models"; leading slashes are dropped) appended to the path of the
// address `base` with exactly one "/" between them, whether or not `base` ends with one. A query or
// fragment of `base` stays after the path it belongs to.
std::string appendingPath(std::string_view base, std::string_view path);

}  // namespace base
