#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

namespace tallowmere::platform {

// The numeric text of a client's address (IPv4 dotted, IPv6 as the system writes it, an IPv4
// client of a dual socket as IPv4), by which the rules count what one address sends; "" when there
// is none or it is of neither kind. Included by the front alone, which speaks sockets anyway.
inline std::string peerAddressText(const sockaddr* address) {
  if (!address) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) ? text : "";
  }
  if (address->sa_family != AF_INET6) return {};
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
  if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
    in_addr v4{};
    std::memcpy(&v4, v6->sin6_addr.s6_addr + 12, sizeof v4);
    return ::inet_ntop(AF_INET, &v4, text, sizeof text) ? text : "";
  }
  return ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) ? text : "";
}

}  // namespace tallowmere::platform
