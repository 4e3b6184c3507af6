/*
 * Hands out the address compiled into the build, an empty one counting as none.
 */
#include "platform/App/WebAddressOfBuild.hpp"

namespace tallowmere::platform {

std::optional<std::string_view> builtWebAddress() {
  constexpr std::string_view address = TALLOWMERE_WEB_ADDRESS;
  if (address.empty()) return std::nullopt;
  return address;
}

}  // namespace tallowmere::platform
