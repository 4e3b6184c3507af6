#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

// The maker's service the program talks to, from the address the build was given.
struct ServiceEnvironment {
  std::string baseURL;  // kept as given: its path and trailing "/" included

  // Only an https address (the scheme in lower case) with a host is taken: a key or a session
  // never travels in the clear. Anything else gives none, and the program then has no service.
  static std::optional<ServiceEnvironment> configured(std::optional<std::string_view> address);

  // The address of a service path such as "v1/sessions": one "/" between the base and the path.
  std::string address(std::string_view path) const;

  // The configuration environment this service belongs to ("staging" or "production"), by the
  // same rule the launch applies to the build's service address.
  std::string configEnvironment() const;

  bool operator==(const ServiceEnvironment&) const = default;
};

}  // namespace tallowmere
