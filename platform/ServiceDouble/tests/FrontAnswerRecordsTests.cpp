// How the front writes an answer: a small one's head and body together in one TLS record, one for
// its client to open and never a head out ahead of its body; and every answer, small or large, on
// a kept-alive connection or a closing one, comes whole. The client here is OpenSSL reading as it
// comes: one read takes at most one record, so the reads an answer took are the records it came in.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/Files.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "testsupport/LoopbackCertificate.hpp"

namespace {

using namespace tallowmere;

// An answer as it came: its head, its body and the records they took.
struct FrontAnswerSeen {
  std::string head;
  std::string body;
  int records = 0;
};

// A front whose answer to "/bytes/N" is a body of N bytes ('a', 'b', … by position).
struct FrontAnswering {
  explicit FrontAnswering(platform::BoundedFrontBounds bounds = {})
      : front(
            [](RulesHttpRequest request) {
              RulesHttpAnswer answer;
              answer.contentType = "text/plain";
              const auto bytes = std::strtoull(request.path.substr(7).c_str(), nullptr, 10);
              for (std::size_t at = 0; at < bytes; ++at)
                answer.body.push_back(static_cast<std::uint8_t>('a' + at % 26));
              return answer;
            },
            platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
            *base::files::readText(certificate.keyFile()), bounds) {}
  testsupport::LoopbackCertificate certificate;
  platform::BoundedFront front;
};

std::string frontAnswerBody(std::size_t bytes) {
  std::string body;
  for (std::size_t at = 0; at < bytes; ++at) body.push_back(static_cast<char>('a' + at % 26));
  return body;
}

// One connection of a TLS client held to one version, asking one request after another.
class FrontAnswerClient {
 public:
  FrontAnswerClient(int port, int version) {
    SSL_CTX_set_min_proto_version(context_.get(), version);
    SSL_CTX_set_max_proto_version(context_.get(), version);
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A guard against an answer that never comes: the test then fails instead of hanging.
    timeval guard{60, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 SSL_set_fd(tls_.get(), socket_) == 1 && SSL_connect(tls_.get()) == 1;
  }
  ~FrontAnswerClient() { ::close(socket_); }
  FrontAnswerClient(const FrontAnswerClient&) = delete;
  FrontAnswerClient& operator=(const FrontAnswerClient&) = delete;

  bool connected() const { return connected_; }

  // Writes the request `times` times in a row without reading an answer.
  bool send(const std::string& path, int times) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int time = 0; time < times; ++time)
      if (SSL_write(tls_.get(), request.data(), static_cast<int>(request.size())) <= 0) return false;
    return true;
  }

  // The answer to `method path` in `version`, once its head and the body it announces are in
  // (a HEAD's answer announces a body it does not carry); none when the connection ends first.
  std::optional<FrontAnswerSeen> ask(const std::string& method, const std::string& path,
                                     const std::string& httpVersion = "HTTP/1.1", const std::string& headers = "") {
    const std::string request = method + " " + path + " " + httpVersion + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    if (!connected_ || SSL_write(tls_.get(), request.data(), static_cast<int>(request.size())) <= 0)
      return std::nullopt;
    FrontAnswerSeen seen;
    std::string read;
    while (true) {
      if (const auto headEnd = read.find("\r\n\r\n"); headEnd != std::string::npos) {
        seen.head = read.substr(0, headEnd);
        const auto announced = announcedLength(seen.head);
        const auto bodyBytes = method == "HEAD" ? 0 : announced;
        if (read.size() >= headEnd + 4 + bodyBytes) {
          seen.body = read.substr(headEnd + 4, bodyBytes);
          return seen;
        }
      }
      char buffer[32'768];
      const int count = SSL_read(tls_.get(), buffer, sizeof buffer);
      if (count <= 0) return std::nullopt;
      read.append(buffer, static_cast<std::size_t>(count));
      ++seen.records;
    }
  }

  // Whether the server closed the connection once its answer was out.
  bool closedByTheServer() {
    char buffer[64];
    return SSL_read(tls_.get(), buffer, sizeof buffer) <= 0;
  }

 private:
  static std::size_t announcedLength(const std::string& head) {
    for (const char* name : {"Content-Length: ", "content-length: "})
      if (const auto at = head.find(name); at != std::string::npos)
        return std::strtoull(head.c_str() + at + std::strlen(name), nullptr, 10);
    return 0;
  }

  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context_{SSL_CTX_new(TLS_client_method()), SSL_CTX_free};
  std::unique_ptr<SSL, decltype(&SSL_free)> tls_{SSL_new(context_.get()), SSL_free};
  int socket_ = -1;
  bool connected_ = false;
};

constexpr struct {
  const char* name;
  int version;
} frontAnswerVersions[] = {{"TLS 1.2", TLS1_2_VERSION}, {"TLS 1.3", TLS1_3_VERSION}};

TEST(FrontAnswerRecordsTest, ASmallAnswersHeadAndBodyComeInOneRecord) {
  FrontAnswering answering;
  const struct {
    const char* name;
    std::size_t bytes;
  } cases[] = {
      {"an empty body", 0},
      {"a short one, as a commit's", 60},
      {"a 4 KiB body", 4'096},
      {"a body of most of a record's room", 15'000},
  };
  for (const auto& version : frontAnswerVersions) {
    FrontAnswerClient client(answering.front.port(), version.version);
    ASSERT_TRUE(client.connected()) << version.name;
    // Three in a row on the kept-alive connection: each answer goes out whole before the next
    // request is read, none held back for the next.
    for (int time = 0; time < 3; ++time) {
      for (const auto& c : cases) {
        const auto seen = client.ask("GET", "/bytes/" + std::to_string(c.bytes));
        ASSERT_TRUE(seen) << version.name << ", " << c.name;
        EXPECT_TRUE(seen->head.starts_with("HTTP/1.1 200")) << version.name << ", " << c.name << ": " << seen->head;
        EXPECT_EQ(seen->body, frontAnswerBody(c.bytes)) << version.name << ", " << c.name;
        EXPECT_EQ(seen->records, 1) << version.name << ", " << c.name;
      }
    }
  }
}

TEST(FrontAnswerRecordsTest, EveryAnswerComesWholeHoweverItsConnectionGoesOn) {
  FrontAnswering answering;
  const struct {
    const char* name;
    const char* method;
    std::size_t bytes;
    const char* httpVersion;
    const char* headers;
    bool closes;  // the server ends the connection after this answer
  } cases[] = {
      {"a body larger than a record", "GET", 100'000, "HTTP/1.1", "", false},
      {"a body of megabytes", "GET", 3'000'000, "HTTP/1.1", "", false},
      {"a HEAD's head alone", "HEAD", 4'096, "HTTP/1.1", "", false},
      {"a small answer to a client that closes", "GET", 60, "HTTP/1.1", "Connection: close\r\n", true},
      {"a small answer to an HTTP/1.0 client", "GET", 60, "HTTP/1.0", "", true},
  };
  for (const auto& version : frontAnswerVersions) {
    for (const auto& c : cases) {
      FrontAnswerClient client(answering.front.port(), version.version);
      ASSERT_TRUE(client.connected()) << version.name << ", " << c.name;
      const auto seen = client.ask(c.method, "/bytes/" + std::to_string(c.bytes), c.httpVersion, c.headers);
      ASSERT_TRUE(seen) << version.name << ", " << c.name;
      EXPECT_NE(seen->head.find(" 200"), std::string::npos) << version.name << ", " << c.name << ": " << seen->head;
      EXPECT_EQ(seen->body, std::string(c.method) == "HEAD" ? "" : frontAnswerBody(c.bytes))
          << version.name << ", " << c.name;
      if (c.closes) {
        EXPECT_TRUE(client.closedByTheServer()) << version.name << ", " << c.name;
        continue;
      }
      // The connection goes on: the next answer comes whole after it.
      const auto next = client.ask("GET", "/bytes/60");
      ASSERT_TRUE(next) << version.name << ", after " << c.name;
      EXPECT_EQ(next->body, frontAnswerBody(60)) << version.name << ", after " << c.name;
    }
  }
}

// A client that asks for answer after answer and reads none fills the connection's buffers, and
// the front's write of the next answer finds no room: it waits for room no longer than a quiet
// connection may stay open, and the connection's thread is freed.
TEST(FrontAnswerRecordsTest, AClientThatNeverReadsItsAnswersIsCutOnceIdle) {
  platform::BoundedFrontBounds bounds;
  bounds.idle = std::chrono::seconds(1);
  FrontAnswering answering(bounds);
  FrontAnswerClient stuck(answering.front.port(), TLS1_3_VERSION);
  ASSERT_TRUE(stuck.connected());
  // 2,000 answers of 15,000 bytes: 30 MB, far more than the loopback buffers hold.
  ASSERT_TRUE(stuck.send("/bytes/15000", 2'000));
  // Settled once the front has closed it (the thread frees the connection just after closing it).
  for (int wait = 0; wait < 6'000 && answering.front.openConnections() > 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(answering.front.openConnections(), 0u);
  FrontAnswerClient other(answering.front.port(), TLS1_3_VERSION);
  const auto seen = other.ask("GET", "/bytes/60");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->body, frontAnswerBody(60));
}

}  // namespace
