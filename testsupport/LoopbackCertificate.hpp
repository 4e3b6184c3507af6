#pragma once

#include <filesystem>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tallowmere::testsupport {

// A self-signed certificate for 127.0.0.1 and localhost with its own P-256 key, made afresh for one
// run of a loopback HTTPS server. The certificate and the key are written as PEM files into a
// private temporary folder (the key readable by its owner only) that is removed with this object;
// the client of the server is told to trust `certificateFile()`. Throws std::runtime_error when it
// cannot be made.
class LoopbackCertificate {
 public:
  LoopbackCertificate();
  ~LoopbackCertificate();
  LoopbackCertificate(const LoopbackCertificate&) = delete;
  LoopbackCertificate& operator=(const LoopbackCertificate&) = delete;

  const std::filesystem::path& certificateFile() const { return certificateFile_; }
  const std::filesystem::path& keyFile() const { return keyFile_; }
  // For servers that take the library's objects; owned by this object.
  X509* certificate() const { return certificate_; }
  EVP_PKEY* key() const { return key_; }

 private:
  void release();

  std::filesystem::path folder_;
  std::filesystem::path certificateFile_;
  std::filesystem::path keyFile_;
  X509* certificate_ = nullptr;
  EVP_PKEY* key_ = nullptr;
};

}  // namespace tallowmere::testsupport
