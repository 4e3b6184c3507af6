#include "core/Service/HttpsAddress.hpp"

#include <algorithm>

namespace tallowmere {

bool isHttpsAddress(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (!address.starts_with(scheme)) return false;
  if (std::ranges::any_of(address, [](unsigned char c) { return c <= 0x20 || c >= 0x7F; })) return false;
  auto rest = address.substr(scheme.size());
  // Searched a character at a time: `find_first_of` looks each one up in the set through memchr.
  const auto path = std::ranges::find_if(rest, [](char c) { return c == '/' || c == '?' || c == '#'; });
  auto authority = rest.substr(0, std::size_t(path - rest.begin()));
  auto at = authority.rfind('@');
  auto host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host.starts_with('[')) {
    auto close = host.find(']');
    return close != std::string_view::npos && close > 1;
  }
  return !host.substr(0, host.find(':')).empty();
}

}  // namespace tallowmere
