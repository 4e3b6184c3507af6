#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tallowmere::platform {

// The double program (`tallowmere-double`) that several programs share as their service, so that
// what one computer does on the service the others see. A Debug build with the double (debug and
// test builds; a release, a benchmark build included, reads neither) reads two settings of the
// environment it runs in:
// TALLOWMERE_DOUBLE_ADDRESS, the double's https address with a host, and
// TALLOWMERE_DOUBLE_CERTIFICATE, the whole path of the certificate to trust for it. A program
// given an address makes no double of its own; without a certificate it trusts what the
// program's transports trust (the system's).
namespace DoubleFrontShared {

struct Reach {
  std::string address;
  std::optional<std::filesystem::path> certificate;
  bool operator==(const Reach&) const = default;
};

// The reach these settings name, as read from the environment: none without a usable address.
std::optional<Reach> reachOf(const char* address, const char* certificate);
// The reach of the running program's settings.
std::optional<Reach> configured();

}  // namespace DoubleFrontShared
}  // namespace tallowmere::platform
