#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tallowmere {

// The value of the first header (in the map's order) whose name equals `name` ignoring ASCII
// case, or nullptr.
const std::string* headerValue(const std::map<std::string, std::string>& headers, std::string_view name);

}  // namespace tallowmere
