#pragma once

#include <optional>
#include <string_view>

namespace tallowmere::platform {

// The maker's service address this build was given (the CMake setting TALLOWMERE_SERVICE_ADDRESS),
// or none. It comes from the build only, never from the environment the program runs in.
std::optional<std::string_view> builtServiceAddress();

}  // namespace tallowmere::platform
