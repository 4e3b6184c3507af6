// Which TLS versions the front speaks: 1.2 and 1.3, never 1.0 or 1.1, whatever a client offers.
// The client here is OpenSSL held to one version at a time, at security level 0 so that it offers
// the old versions at all (the system's configuration would refuse them on the client's side, and
// the test would then show nothing of the server).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/Files.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "testsupport/LoopbackCertificate.hpp"

namespace {

using namespace tallowmere;

struct TlsVersionSeen {
  bool handshaken = false;
  std::string answer;  // what came back to a request, once handshaken
};

int tlsVersionsConnect(int port) {
  const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A guard against a server that never answers: the test then fails instead of hanging.
  timeval guard{60, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(connection);
    return -1;
  }
  return connection;
}

// A handshake offering only `version`, and a request over it when it is made.
TlsVersionSeen tlsVersionsTry(int port, int version) {
  TlsVersionSeen seen;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  SSL_CTX_set_security_level(context.get(), 0);
  SSL_CTX_set_cipher_list(context.get(), "ALL:@SECLEVEL=0");
  SSL_CTX_set_min_proto_version(context.get(), version);
  SSL_CTX_set_max_proto_version(context.get(), version);
  std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), SSL_free);
  const int connection = tlsVersionsConnect(port);
  if (connection < 0) return seen;
  SSL_set_fd(tls.get(), connection);
  seen.handshaken = SSL_connect(tls.get()) == 1 && SSL_version(tls.get()) == version;
  if (seen.handshaken) {
    const std::string request = "GET /v1/keys HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    SSL_write(tls.get(), request.data(), static_cast<int>(request.size()));
    char buffer[4096];
    for (int count; (count = SSL_read(tls.get(), buffer, sizeof buffer)) > 0;) seen.answer.append(buffer, count);
  }
  ::close(connection);
  return seen;
}

TEST(FrontTlsVersionsTest, TheFrontServesTls12And13AndRefusesOlderHandshakes) {
  testsupport::LoopbackCertificate certificate;
  platform::BoundedFront front{[](const RulesHttpRequest&) {
                                 return RulesRouteAnswers::json(200, {{"keys", "none"}});
                               },
                               platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
                               *base::files::readText(certificate.keyFile())};
  const struct {
    const char* name;
    int version;
    bool served;
  } cases[] = {
      {"TLS 1.0", TLS1_VERSION, false},
      {"TLS 1.1", TLS1_1_VERSION, false},
      {"TLS 1.2", TLS1_2_VERSION, true},
      {"TLS 1.3", TLS1_3_VERSION, true},
  };
  for (const auto& c : cases) {
    const auto seen = tlsVersionsTry(front.port(), c.version);
    EXPECT_EQ(seen.handshaken, c.served) << c.name;
    if (c.served) {
      EXPECT_TRUE(seen.answer.starts_with("HTTP/1.1 200")) << c.name << ": " << seen.answer;
      EXPECT_NE(seen.answer.find(R"({"keys":"none"})"), std::string::npos) << c.name << ": " << seen.answer;
    }
  }
}

}  // namespace
