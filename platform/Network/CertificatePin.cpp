#include "platform/Network/CertificatePin.hpp"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>

namespace tallowmere::platform {

namespace {

std::string pinFingerprintOf(X509* certificate) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (!certificate || X509_digest(certificate, EVP_sha256(), digest.data(), &length) != 1) return {};
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 0xf];
  }
  return text;
}

// The data the handle's set-up left on the context, from inside a verification.
void* pinContextData(X509_STORE_CTX* store) {
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  return ssl ? SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)) : nullptr;
}

// Called for each certificate of the chain: the pinned leaf is the whole of the trust, so every
// step passes exactly when the leaf is it.
int pinVerify(int, X509_STORE_CTX* store) {
  // A certificate for another name is never taken, pinned or not.
  const int error = X509_STORE_CTX_get_error(store);
  if (error == X509_V_ERR_HOSTNAME_MISMATCH || error == X509_V_ERR_IP_ADDRESS_MISMATCH) return 0;
  const auto* pin = static_cast<const std::string*>(pinContextData(store));
  if (!pin || pin->empty() || pinFingerprintOf(X509_STORE_CTX_get0_cert(store)) != *pin) return 0;
  X509_STORE_CTX_set_error(store, X509_V_OK);
  return 1;
}

int captureVerify(int, X509_STORE_CTX* store) {
  auto* captured = static_cast<CapturedCertificate*>(pinContextData(store));
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (captured && leaf && captured->sha256.empty()) {
    captured->sha256 = pinFingerprintOf(leaf);
    const auto& host = captured->host;
    captured->namesHost = X509_check_host(leaf, host.data(), host.size(), 0, nullptr) == 1 ||
                          X509_check_ip_asc(leaf, host.c_str(), 0) == 1;
  }
  return 0;
}

// The handle's TLS set-up: `Verify` decides each certificate of the chain, with the handle's
// data (the pin, or where to capture) left on the context for it.
template <int (*Verify)(int, X509_STORE_CTX*)>
CURLcode pinVerifiedContext(CURL*, void* context, void* data) {
  auto* ssl = static_cast<SSL_CTX*>(context);
  SSL_CTX_set_app_data(ssl, data);
  SSL_CTX_set_verify(ssl, SSL_VERIFY_PEER, Verify);
  return CURLE_OK;
}

}  // namespace

void pinCertificate(CURL* handle, const std::string& sha256) {
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &pinVerifiedContext<pinVerify>);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, const_cast<std::string*>(&sha256));
  // A TLS session resumed from another connection would skip the look at the certificate.
  curl_easy_setopt(handle, CURLOPT_SSL_SESSIONID_CACHE, 0L);
}

void captureCertificate(CURL* handle, CapturedCertificate& into) {
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &pinVerifiedContext<captureVerify>);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &into);
  curl_easy_setopt(handle, CURLOPT_SSL_SESSIONID_CACHE, 0L);
}

}  // namespace tallowmere::platform
