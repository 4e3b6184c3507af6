#include "core/Service/ServiceEnvironment.hpp"

#include <cctype>

#include "core/Configuration/RemoteConfig.hpp"

namespace tallowmere {

std::optional<ServiceEnvironment> ServiceEnvironment::configured(std::optional<std::string_view> address) {
  constexpr std::string_view scheme = "https://";
  if (!address || address->size() <= scheme.size()) return std::nullopt;
  // The scheme is compared without regard to letter case, as URL schemes are.
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>((*address)[i])) != scheme[i]) return std::nullopt;
  for (unsigned char c : *address)
    if (c <= 0x20 || c == 0x7F) return std::nullopt;  // no spaces or control characters anywhere
  auto rest = address->substr(scheme.size());
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  auto host = authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
  if (host.empty()) return std::nullopt;
  host = host.substr(0, host.front() == '[' ? host.find(']') + 1 : host.find(':'));
  if (host.empty() || host == "[]") return std::nullopt;
  return ServiceEnvironment{std::string(*address)};
}

std::string ServiceEnvironment::configEnvironment() const { return RemoteConfig::environment(baseURL); }

}  // namespace tallowmere
