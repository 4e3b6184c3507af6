/*
 * Hands out the address compiled into the program, turning an empty setting into no address.
 */
#include "platform/Network/ServiceAddress.hpp"

namespace tallowmere::platform {

std::optional<std::string_view> builtServiceAddress() {
  constexpr std::string_view address = TALLOWMERE_SERVICE_ADDRESS;
  if (address.empty()) return std::nullopt;
  return address;
}

}  // namespace tallowmere::platform
