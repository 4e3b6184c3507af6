#pragma once

#include <optional>
#include <string_view>

namespace tallowmere::platform {

// The web application's address this build was given (the CMake setting TALLOWMERE_WEB_ADDRESS),
// or none. It comes from the build only, never from the environment the program runs in.
std::optional<std::string_view> builtWebAddress();

}  // namespace tallowmere::platform
