#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "core/Service/ServiceCertificateCheck.hpp"

namespace tallowmere::platform {

// Looks at a service's certificate through libcurl: a TLS handshake and nothing more (no request
// is sent). First against the system's certificate store with the host checked; when that fails
// for the certificate, a second handshake reads the leaf certificate's fingerprint and whether it
// names the host, and refuses the peer before anything else happens.
class CurlCertificateCheck final : public ServiceCertificateCheck {
 public:
  struct Settings {
    std::chrono::seconds connect{10};
    // Certificates to trust in place of the system's (a test of the system's trust).
    std::optional<std::filesystem::path> certificateAuthorities;
  };
  CurlCertificateCheck() : CurlCertificateCheck(Settings{}) {}
  explicit CurlCertificateCheck(Settings settings) : settings_(std::move(settings)) {}

  CertificateLook look(const std::string& address) override;

 private:
  Settings settings_;
};

}  // namespace tallowmere::platform
