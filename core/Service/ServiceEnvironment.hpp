#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

// The maker's service the program talks to, from the address the build was given.
struct ServiceEnvironment {
  std::string baseURL;

  // Only an https address with a host is taken (a key or a session never travels in the clear);
  // anything else gives none, and the program then has no service.
  static std::optional<ServiceEnvironment> configured(std::optional<std::string_view> address);

  // The configuration environment this service belongs to ("staging" or "production"), by the
  // same rule the launch applies to the build's service address.
  std::string configEnvironment() const;

  bool operator==(const ServiceEnvironment&) const = default;
};

}  // namespace tallowmere
