/*
 * Provides the service's TLS identity: reads the certificate and key from their two paths, or
 * makes a P-256 key and a certificate signed with it when neither is found. Both ways go through
 * certificateFingerprint, so the fingerprint is derived from the very PEM text that is returned.
 * When just one of the two is found, nothing is made, and reading the other reports the failure.
 */
#include "service/Program/ServiceCertificate.hpp"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "base/Files.hpp"

namespace tallowmere::service {

namespace {

// The release function is part of the type, so an early return frees each OpenSSL object with the
// right call; unique_ptr does not call it for null.
template <typename T, void (*Free)(T*)>
using ServiceCertificateOwned = std::unique_ptr<T, decltype([](T* p) { Free(p); })>;
using ServiceCertificateX509 = ServiceCertificateOwned<X509, X509_free>;
using ServiceCertificateKey = ServiceCertificateOwned<EVP_PKEY, EVP_PKEY_free>;
using ServiceCertificateBIO = ServiceCertificateOwned<BIO, BIO_free_all>;

// The certificate stands as both subject and issuer in the context because it signs itself.
// X509_add_ext adds a copy, so the extension made here is freed whether or not it was added; -1
// puts it after those already there.
bool serviceCertificateExtension(X509* certificate, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) return false;
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// "IP:127.0.0.1,DNS:localhost,…": each name as an address when it reads as one.
std::string serviceCertificateNames(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& name : names) {
    in_addr address{};
    if (!list.empty()) list += ",";
    // TLS clients match an address against IP entries and a host name against DNS entries, so a
    // wrong prefix would make the certificate fail for that name.
    list += (::inet_pton(AF_INET, name.c_str(), &address) == 1 ? "IP:" : "DNS:") + name;
  }
  return list;
}

// The bytes belong to the BIO and have no ending zero, so they are copied out by length while it
// is still alive.
std::string serviceCertificatePEMOf(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

std::expected<ServiceCertificate, std::string> serviceCertificateMade(const std::vector<std::string>& names) {
  ServiceCertificateKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  ServiceCertificateX509 made(X509_new());
  // The version field counts from zero: 2 means X.509 version 3, the one that has extensions.
  if (!key || !made || X509_set_version(made.get(), 2) != 1)
    return std::unexpected("no key or certificate could be made");
  X509* c = made.get();
  // A random serial, so that a certificate made again never repeats an earlier one's.
  ASN1_INTEGER_set(X509_get_serialNumber(c), static_cast<long>(::arc4random() & 0x7fffffff));
  // Starting an hour back lets a client whose clock runs somewhat behind accept a certificate made
  // just now.
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  // 3650 days, so it ends two or three days short of ten calendar years, as leap days are not
  // counted.
  X509_gmtime_adj(X509_getm_notAfter(c), 10L * 365 * 24 * 3600);
  X509_NAME* subject = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("tallowmere-service"),
                             -1, -1, 0);
  // The issuer is a copy of the subject, so the common name has to be in place before this.
  X509_set_issuer_name(c, subject);
  X509_set_pubkey(c, key.get());
  // "hash" derives the identifier from the public key, which must be set by now. Signing comes
  // last, as the signature covers every field and extension before it.
  if (!serviceCertificateExtension(c, NID_basic_constraints, "critical,CA:TRUE") ||
      !serviceCertificateExtension(c, NID_subject_alt_name, serviceCertificateNames(names)) ||
      !serviceCertificateExtension(c, NID_subject_key_identifier, "hash") || X509_sign(c, key.get(), EVP_sha256()) <= 0)
    return std::unexpected("the certificate could not be signed");
  ServiceCertificateBIO certificateText(BIO_new(BIO_s_mem()));
  ServiceCertificateBIO keyText(BIO_new(BIO_s_mem()));
  // No cipher or passphrase is given, so the key's PEM is not encrypted and whoever can read it
  // has the key.
  if (!certificateText || !keyText || PEM_write_bio_X509(certificateText.get(), c) != 1 ||
      PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return std::unexpected("the certificate could not be written");
  ServiceCertificate out{serviceCertificatePEMOf(certificateText.get()), serviceCertificatePEMOf(keyText.get()), {}};
  auto fingerprint = certificateFingerprint(out.certificatePEM);
  if (!fingerprint) return std::unexpected(fingerprint.error());
  out.fingerprint = *fingerprint;
  return out;
}

}  // namespace

std::expected<std::string, std::string> certificateFingerprint(const std::string& certificatePEM) {
  ServiceCertificateBIO bio(BIO_new_mem_buf(certificatePEM.data(), static_cast<int>(certificatePEM.size())));
  // Reads the first certificate in the text; others after it, as in a chain, do not change the
  // fingerprint.
  ServiceCertificateX509 certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!certificate) return std::unexpected("the certificate does not read as PEM");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (X509_digest(certificate.get(), EVP_sha256(), digest, &length) != 1) return std::unexpected("no fingerprint");
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned i = 0; i < length; ++i) {
    if (i) text += ':';
    // One byte gives two digits: 0xAF gives 10, "A", from the shift and 15, "F", from the mask.
    // The 32 bytes of SHA-256 become 64 digits and 31 colons.
    text += digits[digest[i] >> 4];
    text += digits[digest[i] & 15];
  }
  return text;
}

std::expected<ServiceCertificate, std::string> serviceCertificate(const std::filesystem::path& certificate,
                                                                  const std::filesystem::path& key,
                                                                  const std::vector<std::string>& names) {
  std::error_code ignored;
  const bool haveCertificate = std::filesystem::exists(certificate, ignored);
  const bool haveKey = std::filesystem::exists(key, ignored);
  if (!haveCertificate && !haveKey) {
    auto made = serviceCertificateMade(names);
    if (!made) return made;
    // The key first (owner-only, in the private data folder); then the certificate that goes with it.
    if (auto written = base::files::writeAtomically(key, std::string_view(made->keyPEM)); !written)
      return std::unexpected("the key cannot be written: " + written.error().message());
    std::filesystem::permissions(key, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ignored);
    if (auto written = base::files::writeAtomically(certificate, std::string_view(made->certificatePEM)); !written)
      return std::unexpected("the certificate cannot be written: " + written.error().message());
    return made;
  }
  // `names` plays no part from here on: an existing certificate keeps the names it was made with,
  // whatever the caller now asks for.
  auto certificateText = base::files::readText(certificate);
  auto keyText = base::files::readText(key);
  if (!certificateText) return std::unexpected(certificate.string() + ": " + certificateText.error().message());
  if (!keyText) return std::unexpected(key.string() + ": " + keyText.error().message());
  auto fingerprint = certificateFingerprint(*certificateText);
  if (!fingerprint) return std::unexpected(certificate.string() + ": " + fingerprint.error());
  return ServiceCertificate{std::move(*certificateText), std::move(*keyText), std::move(*fingerprint)};
}

}  // namespace tallowmere::service
