#pragma once

#include <curl/curl.h>

#include <string>

namespace tallowmere::platform {

// A service whose certificate is its own, trusted by the person for exactly that certificate: the
// handle's TLS set-up accepts a peer only when the leaf certificate's SHA-256 fingerprint is the
// pinned one (64 lower-case hex digits), whether or not an authority the system knows signed it.
// Verification stays on (a chain is still built and checked), and so does libcurl's check that
// the certificate names the host. `sha256` must outlive every transfer of the handle.
void pinCertificate(CURL* handle, const std::string& sha256);

// What the TLS handshake at an address showed of its leaf certificate: its fingerprint, and
// whether it is made out to the address's host. Filled by `captureCertificate`.
struct CapturedCertificate {
  std::string host;  // the name or IP address the certificate must name
  std::string sha256;
  bool namesHost = false;
};

// Sets the handle up to look at the peer's leaf certificate and then refuse it: the handshake
// ends there, so nothing is ever sent to a peer looked at this way. `into` must outlive the
// transfer.
void captureCertificate(CURL* handle, CapturedCertificate& into);

}  // namespace tallowmere::platform
