#pragma once

#include <string>
#include <variant>

namespace tallowmere {

// What a service's address shows of its certificate, looked at before the program uses it.
struct CertificateLook {
  // The system's certificate store vouches for it: nothing to compare.
  struct TrustedBySystem {
    bool operator==(const TrustedBySystem&) const = default;
  };
  // A certificate of the service's own (no authority the system knows signed it), for this
  // address: the person compares its SHA-256 fingerprint (64 lower-case hex digits of the digest
  // of its DER form) with the one the service printed before trusting it.
  struct OwnCertificate {
    std::string sha256;
    bool operator==(const OwnCertificate&) const = default;
  };
  // A certificate made out to another name: never trusted, whatever its fingerprint.
  struct NotForThisAddress {
    bool operator==(const NotForThisAddress&) const = default;
  };
  // No TLS answer at that address: nothing listens, the name is unknown, or it speaks no TLS.
  struct Unreachable {
    bool operator==(const Unreachable&) const = default;
  };
  std::variant<TrustedBySystem, OwnCertificate, NotForThisAddress, Unreachable> value;
  bool operator==(const CertificateLook&) const = default;
};

// Looks at the certificate the service at an address presents, in a handshake that sends nothing
// else: no request, no secret. Blocks its caller (run it off the main thread).
class ServiceCertificateCheck {
 public:
  virtual ~ServiceCertificateCheck() = default;
  virtual CertificateLook look(const std::string& address) = 0;
};

// A program that cannot look: every address is unreachable.
class NoCertificateCheck final : public ServiceCertificateCheck {
 public:
  CertificateLook look(const std::string&) override { return {CertificateLook::Unreachable{}}; }
};

// "AB:CD:…": a fingerprint as people compare it, pairs of upper-case hex digits joined by colons
// (the form `openssl x509 -fingerprint -sha256` prints).
std::string fingerprintForPeople(const std::string& sha256);

}  // namespace tallowmere
