#pragma once

#include <optional>
#include <string>

namespace tallowmere {

// The service the person chose to use in place of the build's own, as stored: its address (as
// `readServiceAddress` writes it) and, when the system's store does not vouch for its certificate,
// the SHA-256 fingerprint of the one certificate the person trusted for it (64 lower-case hex
// digits). Every connection to it checks that exact certificate.
struct OwnService {
  std::string address;
  std::optional<std::string> certificateSHA256;
  bool operator==(const OwnService&) const = default;

  // Whether a text is a fingerprint in the stored form.
  static bool isFingerprint(const std::string& text);
};

}  // namespace tallowmere
