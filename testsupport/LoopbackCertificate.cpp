/*
 * Builds a self-signed certificate and its key with OpenSSL and leaves both as PEM files in a
 * fresh temporary folder. The constructor does all the work, and its checked steps throw through
 * one helper. A constructor that throws gets no destructor call, so its catch block and the
 * destructor share the same clean-up.
 */
#include "testsupport/LoopbackCertificate.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tallowmere::testsupport {

namespace {

void loopbackCertificateRequire(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(std::string("loopback certificate: ") + what);
}

// The certificate is passed as issuer and as subject because it signs itself. Its public key must
// already be set, since the "hash" identifier is computed from it. X509_add_ext stores a copy, so
// the extension is freed here whether or not it was added.
bool loopbackCertificateExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) return false;
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// Opens a new file for writing with the given permissions; none when it exists or cannot be made.
FILE* loopbackCertificateCreate(const std::filesystem::path& path, mode_t mode) {
  // O_EXCL refuses a path that already exists, and the mode applies from creation, so the key file
  // is at no moment open to other users.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (descriptor < 0) return nullptr;
  return ::fdopen(descriptor, "w");
}

}  // namespace

LoopbackCertificate::LoopbackCertificate() {
  // Under $TMPDIR where it is set: a program the tests kill leaves its folder inside theirs.
  std::string pattern = (std::filesystem::temp_directory_path() / "tallowmere-https-XXXXXX").string();
  // Stands before the try because nothing exists yet to release. mkdtemp replaces the X's in
  // place, so the pattern then holds the folder's real path.
  loopbackCertificateRequire(::mkdtemp(pattern.data()) != nullptr, "no folder");
  folder_ = pattern;
  certificateFile_ = folder_ / "certificate.pem";
  keyFile_ = folder_ / "key.pem";
  try {
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    loopbackCertificateRequire(key_, "no key");
    X509* c = certificate_ = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    loopbackCertificateRequire(c && X509_set_version(c, 2) == 1, "no certificate");
    ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7 * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(c, name);
    X509_set_pubkey(c, key_);
    loopbackCertificateRequire(
        loopbackCertificateExtension(c, NID_basic_constraints, "critical,CA:TRUE") &&
            loopbackCertificateExtension(c, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
            loopbackCertificateExtension(c, NID_subject_key_identifier, "hash"),
        "no extensions");
    // The signature covers every field set above, so any later change to them would make it
    // invalid. X509_sign answers the signature's length, hence the test for more than 0.
    loopbackCertificateRequire(X509_sign(c, key_, EVP_sha256()) > 0, "not signed");

    FILE* file = loopbackCertificateCreate(certificateFile_, 0644);
    loopbackCertificateRequire(file != nullptr, "certificate not written");
    const bool written = PEM_write_X509(file, c) == 1;
    std::fclose(file);
    loopbackCertificateRequire(written, "certificate not written");
    FILE* keyFile = loopbackCertificateCreate(keyFile_, 0600);
    loopbackCertificateRequire(keyFile != nullptr, "key not written");
    const bool keyWritten = PEM_write_PrivateKey(keyFile, key_, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(keyFile);
    loopbackCertificateRequire(keyWritten, "key not written");
  } catch (...) {
    release();
    throw;
  }
}

LoopbackCertificate::~LoopbackCertificate() { release(); }

void LoopbackCertificate::release() {
  // Both free calls accept null, so this works after a failure at any step.
  X509_free(certificate_);
  EVP_PKEY_free(key_);
  certificate_ = nullptr;
  key_ = nullptr;
  // With an error code remove_all reports failure without throwing, which the destructor and the
  // rethrow in the constructor rely on.
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace tallowmere::testsupport
