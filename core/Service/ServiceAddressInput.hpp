#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tallowmere {

// Why a typed service address is not one the program can use.
enum class ServiceAddressProblem {
  empty,        // nothing typed
  notHttps,     // another scheme, or none: keys and sessions never travel in the clear
  noHost,       // "https://" and nothing after it
  badHost,      // a host name with characters no host name has
  badPort,      // a port that is not a number from 1 to 65535
  notAnAddress  // more than an address: a path, a query, a fragment, a user name
};

// The address of a service a person types: "https://", a host (a name, an IPv4 address or an IPv6
// address in brackets) and an optional port, with nothing else but one closing "/". Spaces around
// it are dropped; the scheme and the host are written in lower case, and the answer always ends
// in "/". A problem when it is anything else: nothing is stored for it.
std::expected<std::string, ServiceAddressProblem> readServiceAddress(std::string_view typed);

// The host (with its port, when one is given) of an address `readServiceAddress` took, for words
// that name the service: "https://box.example:8443/" gives "box.example:8443".
std::string serviceAddressHost(std::string_view address);

}  // namespace tallowmere
