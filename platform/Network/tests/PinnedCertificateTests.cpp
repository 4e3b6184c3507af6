// A service of the person's own is trusted by exactly the certificate they compared: the transport
// answers through a pinned certificate and through no other, and the look at an address tells a
// certificate the system vouches for from one of the service's own without sending a request.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/Network/CurlCertificateCheck.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;

// The SHA-256 fingerprint of a PEM certificate file, as `openssl x509 -fingerprint -sha256` gives it
// (lower case, without colons).
std::string pinnedFingerprintOfFile(const std::filesystem::path& file) {
  std::unique_ptr<FILE, int (*)(FILE*)> opened(std::fopen(file.c_str(), "r"), &std::fclose);
  if (!opened) return {};
  std::unique_ptr<X509, void (*)(X509*)> certificate(PEM_read_X509(opened.get(), nullptr, nullptr, nullptr),
                                                     &X509_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!certificate || X509_digest(certificate.get(), EVP_sha256(), digest, &length) != 1) return {};
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char hex[] = "0123456789abcdef";
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 0xf];
  }
  return text;
}

// This machine's own name when it is an address of 127.0.0.1 (where the server listens) but not
// one the server's certificate names; none elsewhere.
std::optional<std::string> pinnedOtherLoopbackName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || std::string_view(name) == "localhost") return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0) return std::nullopt;
  bool loopback = false;
  for (auto* at = found; at; at = at->ai_next)
    loopback = loopback || reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
  ::freeaddrinfo(found);
  return loopback ? std::optional<std::string>(name) : std::nullopt;
}

class PinnedCertificateTest : public ::testing::Test {
 protected:
  // Requests that reached the server; a connection that ended after its handshake sent none.
  std::size_t sent() const {
    return std::ranges::count_if(server.requests(), [](const auto& request) { return !request.method.empty(); });
  }
  tallowmere::testing::ScriptedHttpsServer server;
  std::string pin = pinnedFingerprintOfFile(server.certificateFile());
};

TEST_F(PinnedCertificateTest, OnlyThePinnedCertificateOrOneTheStoreVouchesForCarriesARequest) {
  ASSERT_EQ(pin.size(), 64u);
  std::string other = pin;
  other[0] = other[0] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::optional<std::string> pinned;
    bool trustsTheFile;
    bool answered;
  } cases[] = {
      {"its own certificate, not vouched for", std::nullopt, false, false},
      {"pinned to exactly it", pin, false, true},
      {"pinned to another certificate", other, false, false},
      {"vouched for by the store, pinned to another", other, true, false},
      {"vouched for by the store", std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.answered) server.answer({200, {}, R"({"ok":true})"});
    platform::CurlServiceTransport::Settings settings;
    settings.pinnedCertificateSHA256 = c.pinned;
    if (c.trustsTheFile) settings.certificateAuthorities = server.certificateFile();
    platform::CurlServiceTransport transport(settings);
    const auto before = sent();
    auto answer = transport.perform(ServiceRequest{"GET", server.address("v1/configuration"), {}, std::nullopt});
    EXPECT_EQ(answer.has_value(), c.answered);
    if (answer) {
      EXPECT_EQ(answer->status, 200);
    } else {
      EXPECT_EQ(answer.error(), TransportFailure::noAnswer);
    }
    EXPECT_EQ(sent() - before, c.answered ? 1u : 0u) << "nothing reaches a peer not trusted";
  }
  // The host is still checked against the certificate: it names 127.0.0.1 and localhost.
  server.answer({200, {}, "{}"});
  platform::CurlServiceTransport::Settings settings;
  settings.pinnedCertificateSHA256 = pin;
  platform::CurlServiceTransport transport(settings);
  EXPECT_TRUE(transport.perform(
      ServiceRequest{"GET", "https://localhost:" + std::to_string(server.port()) + "/", {}, std::nullopt}));
  // The pinned certificate reached under a name it does not carry is refused, and so is the look's.
  if (const auto name = pinnedOtherLoopbackName()) {
    const auto before = sent();
    const auto address = "https://" + *name + ":" + std::to_string(server.port()) + "/";
    EXPECT_FALSE(transport.perform(ServiceRequest{"GET", address, {}, std::nullopt})) << address;
    EXPECT_EQ(sent(), before);
    EXPECT_EQ(platform::CurlCertificateCheck().look(address), CertificateLook{CertificateLook::NotForThisAddress{}});
  }
}

TEST_F(PinnedCertificateTest, TheLookTellsTheStoresTrustFromTheServicesOwnCertificateAndSendsNothing) {
  platform::CurlCertificateCheck own;
  EXPECT_EQ(own.look(server.address()), CertificateLook{CertificateLook::OwnCertificate{pin}});
  EXPECT_EQ(own.look("https://localhost:" + std::to_string(server.port()) + "/"),
            CertificateLook{CertificateLook::OwnCertificate{pin}});

  platform::CurlCertificateCheck vouching(
      platform::CurlCertificateCheck::Settings{std::chrono::seconds(10), server.certificateFile()});
  EXPECT_EQ(vouching.look(server.address()), CertificateLook{CertificateLook::TrustedBySystem{}});

  // A port nothing listens on (the server's own, once it is gone).
  std::string gone;
  {
    tallowmere::testing::ScriptedHttpsServer closed;
    gone = closed.address();
  }
  EXPECT_EQ(own.look(gone), CertificateLook{CertificateLook::Unreachable{}});
  EXPECT_EQ(sent(), 0u) << "a look is a handshake and nothing more";
}

TEST(CertificateFingerprint, IsShownAsPairsOfCapitalHexDigits) {
  EXPECT_EQ(fingerprintForPeople("0a1b2c"), "0A:1B:2C");
  EXPECT_EQ(fingerprintForPeople(""), "");
}

}  // namespace
