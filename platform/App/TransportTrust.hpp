#pragma once

#include <filesystem>
#include <optional>

namespace tallowmere::platform {

// The certificates the program's HTTPS transports trust in place of the system's. A release build
// always trusts the system's alone. A test build (one configured with the tests) also reads
// TALLOWMERE_TEST_TRUSTED_CERTIFICATES, so that a test of the whole program can stand its own
// provider up on loopback; the setting is compiled out of every other build.
namespace TransportTrust {

// The file of certificates to trust instead of the system's; none: the system's.
std::optional<std::filesystem::path> certificateAuthorities();

}  // namespace TransportTrust
}  // namespace tallowmere::platform
