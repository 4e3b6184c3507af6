/*
 * Sorts a service's certificate into one of four outcomes. The first handshake verifies normally;
 * only a verification failure leads to a second, on a fresh handle, whose findings come back
 * through a `CapturedCertificate`.
 */
#include "platform/Network/CurlCertificateCheck.hpp"

#include <curl/curl.h>

#include <memory>

#include "core/Service/ServiceAddressInput.hpp"
#include "platform/Network/CertificatePin.hpp"
#include "platform/Network/CurlHandleSetup.hpp"

namespace tallowmere::platform {

namespace {

// The host a certificate must name: the address's host without its port or brackets.
std::string certificateCheckHost(const std::string& address) {
  std::string host = serviceAddressHost(address);
  // "[::1]:8443" gives "::1". This comes before the cut at the first colon, which would fall
  // inside the address.
  if (host.starts_with('[')) return host.substr(1, host.find(']') - 1);
  return host.substr(0, host.find(':'));
}

}  // namespace

CertificateLook CurlCertificateCheck::look(const std::string& address) {
  initialiseCurlOnce();
  // The one setting fills the idle, total and connect limits, so two handshakes at the default may
  // take about twenty seconds.
  const CurlLimits limits{settings_.connect, settings_.connect, settings_.connect, settings_.certificateAuthorities};
  auto handshake = [&](CapturedCertificate* capture) {
    CurlEasyHandle handle(curl_easy_init());
    if (!handle) return CURLE_FAILED_INIT;
    prepareSecureHandle(handle.get(), address, limits);
    // The connection and its TLS handshake alone: no request goes out.
    curl_easy_setopt(handle.get(), CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_FORBID_REUSE, 1L);
    if (capture) captureCertificate(handle.get(), *capture);
    return curl_easy_perform(handle.get());
  };
  const CURLcode vouched = handshake(nullptr);
  if (vouched == CURLE_OK) return {CertificateLook::TrustedBySystem{}};
  if (vouched != CURLE_PEER_FAILED_VERIFICATION) return {CertificateLook::Unreachable{}};
  CapturedCertificate captured{certificateCheckHost(address), {}, false};
  (void)handshake(&captured);
  // The capturing verifier refuses every peer, so the handshake's code says nothing; an empty
  // fingerprint means no certificate was read.
  if (captured.sha256.empty()) return {CertificateLook::Unreachable{}};
  if (!captured.namesHost) return {CertificateLook::NotForThisAddress{}};
  return {CertificateLook::OwnCertificate{captured.sha256}};
}

}  // namespace tallowmere::platform
