#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace tallowmere::service {

// The service's TLS certificate and key as PEM texts, and the SHA-256 fingerprint of the
// certificate (upper-case hex pairs joined by ":"), which a person compares on the computers that
// trust it.
struct ServiceCertificate {
  std::string certificatePEM;
  std::string keyPEM;
  std::string fingerprint;
};

// Reads the certificate and key at the paths; when neither exists, makes a self-signed one for the
// names (host names and IPv4 addresses) and writes both there first (the key readable by its owner
// only). The failure says why.
std::expected<ServiceCertificate, std::string> serviceCertificate(const std::filesystem::path& certificate,
                                                                  const std::filesystem::path& key,
                                                                  const std::vector<std::string>& names);

// The fingerprint of a PEM certificate; none when it does not read.
std::expected<std::string, std::string> certificateFingerprint(const std::string& certificatePEM);

}  // namespace tallowmere::service
