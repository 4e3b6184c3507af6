#include "core/Transcription/SecureAddress.hpp"

#include <algorithm>

namespace tallowmere {

namespace {
bool isVisibleAddressCharacter(char c) { return c > 0x20 && c < 0x7f; }
}  // namespace

bool isSecureAddress(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (address.size() <= scheme.size() || !std::ranges::all_of(address, isVisibleAddressCharacter)) return false;
  // The scheme is compared ignoring case, as addresses are.
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
  const auto rest = address.substr(scheme.size());
  const auto hostEnd = rest.find_first_of("/?#");
  const auto authority = rest.substr(0, hostEnd);
  // Credentials in the address would go out with every request; an address never needs them.
  if (authority.find('@') != std::string_view::npos) return false;
  const auto host = authority.substr(0, authority.find(':'));
  return !host.empty();
}

std::string appendingPath(std::string_view base, std::string_view path) {
  std::string joined(base);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += path;
  return joined;
}

}  // namespace tallowmere
