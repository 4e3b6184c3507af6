// Slow clients against the bounded front: one that opens a connection and sends nothing, or
// trickles its head or body a byte at a time, is cut once its time is spent, while a client beside
// it is answered; connections past the bound are refused, and every one is freed once cut.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "platform/ServiceDouble/tests/TricklingConnections.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "testsupport/LoopbackCertificate.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono_literals;

// Short times, so that a cut comes in a second; quiet time stays long, so that only the watch of
// slow requests can close these connections.
platform::BoundedFrontBounds slowRequestsBounds() {
  platform::BoundedFrontBounds bounds;
  bounds.mostConnections = 4;
  bounds.head = 1s;
  bounds.idle = 60s;
  bounds.leastBodyBytesPerSecond = 1'000;
  return bounds;
}

// What a slow client sends: the TLS handshake or not, then its bytes one at a time.
struct SlowClient {
  const char* what;
  bool tls;
  std::string whole;       // sent a byte at a time
  std::size_t atOnce = 0;  // this many of its first bytes in one piece
};

struct SlowOutcome {
  bool closedByServer = false;
  bool answered = false;
  std::size_t sent = 0;
};

int slowRequestsConnect(int port) {
  const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A guard against a server that never cuts: the test then fails instead of hanging.
  timeval guard{60, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
  if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(connection);
    return -1;
  }
  return connection;
}

// Runs the slow client until the server closes its connection or it has sent everything and read
// the answer; `begun` is told once it is connected and has sent its first piece.
SlowOutcome slowRequestsRun(int port, const SlowClient& client, std::promise<void>& begun) {
  // A write to a connection the server closed must fail, not end the test program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  SlowOutcome outcome;
  const int connection = slowRequestsConnect(port);
  if (connection < 0) {
    begun.set_value();
    return outcome;
  }
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), SSL_free);
  // The server's reading is tested here, not its certificate.
  const bool secured = !client.tls || (SSL_set_fd(tls.get(), connection) == 1 && SSL_connect(tls.get()) == 1);
  const auto send = [&](const char* bytes, std::size_t count) {
    return client.tls ? SSL_write(tls.get(), bytes, static_cast<int>(count)) > 0
                      : ::send(connection, bytes, count, MSG_NOSIGNAL) > 0;
  };
  // Whether the server closed the connection (or answered, `answered`), once it does.
  const auto closedOnRead = [&] {
    pollfd waiting{connection, POLLIN, 0};
    if (::poll(&waiting, 1, 60'000) <= 0) return false;  // the guard: the server never spoke
    char buffer[4096];
    const int count = client.tls ? SSL_read(tls.get(), buffer, sizeof buffer)
                                 : static_cast<int>(::recv(connection, buffer, sizeof buffer, 0));
    if (count > 0) outcome.answered = true;
    return count <= 0;
  };
  if (secured && client.atOnce > 0 && send(client.whole.data(), client.atOnce)) outcome.sent = client.atOnce;
  begun.set_value();
  bool ended = !secured;
  while (!ended && outcome.sent < client.whole.size()) {
    pollfd waiting{connection, POLLIN, 0};
    if (::poll(&waiting, 1, 10) > 0) {
      ended = true;
      break;
    }
    if (!send(client.whole.data() + outcome.sent, 1)) break;
    ++outcome.sent;
  }
  // Everything sent, or the server has spoken: what it said, or its closing.
  outcome.closedByServer = closedOnRead();
  ::close(connection);
  return outcome;
}

std::size_t slowRequestsKeep(char* data, std::size_t size, std::size_t count, void* kept) {
  static_cast<std::string*>(kept)->append(data, size * count);
  return size * count;
}

// A client with manners beside the slow one, on a connection of its own: its status, or 0 when it
// got no answer (within `patience`, when it has one).
long slowRequestsAsk(int port, const std::filesystem::path& certificate,
                     std::chrono::milliseconds patience = std::chrono::milliseconds::zero()) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(patience.count()));
  std::string body;
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/v1/keys";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, certificate.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, slowRequestsKeep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

struct SlowRequestsTest : ::testing::Test {
  testsupport::LoopbackCertificate certificate;
  platform::BoundedFront front{[](const RulesHttpRequest&) {
                                 return RulesRouteAnswers::json(200, {{"keys", "none"}});
                               },
                               platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
                               *base::files::readText(certificate.keyFile()), slowRequestsBounds()};

  // The front's connections settle at none once every client has gone (the server frees a
  // connection's thread just after closing it).
  void expectEveryConnectionFreed() {
    for (int wait = 0; wait < 3000 && front.openConnections() > 0; ++wait) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(front.openConnections(), 0u);
  }
};

std::string slowRequestsHead(const std::string& extra) {
  return "POST /v1/sign-up/start HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "X-Filler: " + std::string(2'000, 'x') +
         "\r\n\r\n";
}

TEST_F(SlowRequestsTest, ASlowClientIsCutWhileAClientBesideItIsAnswered) {
  const std::string declared = slowRequestsHead("Content-Length: 5000\r\n");
  const SlowClient clients[] = {
      {"a connection that sends nothing, not even its handshake", false, "", 0},
      {"a connection that sends its handshake and nothing more", true, "", 0},
      {"a head trickled a byte at a time", true, slowRequestsHead(""), 0},
      {"a body trickled a byte at a time", true, declared + std::string(5'000, ' '), declared.size()},
  };
  for (const auto& client : clients) {
    const long cutBefore = front.slowConnectionsCut();
    std::promise<void> begun;
    auto slow = std::async(std::launch::async, [&] { return slowRequestsRun(front.port(), client, begun); });
    begun.get_future().wait();
    EXPECT_EQ(slowRequestsAsk(front.port(), certificate.certificateFile()), 200) << client.what;
    const auto outcome = slow.get();
    EXPECT_TRUE(outcome.closedByServer) << client.what;
    EXPECT_FALSE(outcome.answered) << client.what;
    if (!client.whole.empty()) {
      EXPECT_LT(outcome.sent, client.whole.size()) << client.what << ": it was never cut";
    }
    EXPECT_EQ(front.slowConnectionsCut(), cutBefore + 1) << client.what;
  }
  expectEveryConnectionFreed();
}

// Connections past the bound are closed as they come; those held are cut once their time is
// spent, and the front answers again.
TEST_F(SlowRequestsTest, SilentConnectionsPastTheBoundAreRefusedAndTheHeldOnesFreed) {
  const auto most = slowRequestsBounds().mostConnections;
  std::vector<int> silent;
  for (unsigned n = 0; n < most + 2; ++n) silent.push_back(slowRequestsConnect(front.port()));
  EXPECT_LE(front.openConnections(), most);
  for (const int connection : silent) {
    ASSERT_GE(connection, 0);
    char byte = 0;
    // Closed by the server: refused at once, or cut once its head's time is spent.
    EXPECT_LE(::recv(connection, &byte, 1, 0), 0);
    ::close(connection);
  }
  EXPECT_GE(front.slowConnectionsCut(), static_cast<long>(most));
  EXPECT_EQ(slowRequestsAsk(front.port(), certificate.certificateFile()), 200);
  expectEveryConnectionFreed();
}

// At the service's own bounds, a crowd of connections from one address trickling their heads a
// byte a second holds only that address's share of the front: a client from another address is
// answered every time, each request on a connection of its own. (Before the front had a share for
// each address, the crowd held every connection and such a client waited for one to be cut.)
TEST(SlowRequestsAtTheDefaultsTest, ThreeHundredTricklingConnectionsFromOneAddressStallNoClientOfAnother) {
  testsupport::LoopbackCertificate certificate;
  const platform::BoundedFrontBounds defaults;
  platform::BoundedFront front{[](const RulesHttpRequest&) {
                                 return RulesRouteAnswers::json(200, {{"keys", "none"}});
                               },
                               platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
                               *base::files::readText(certificate.keyFile()), defaults};
  tallowmere::testing::TricklingConnections crowd({front.port(), "127.0.0.2", 300, 1s});
  // Settled once the crowd holds all the front gives one address.
  const int share =
      static_cast<int>(defaults.connectionsPerAddress > 0 ? defaults.connectionsPerAddress : defaults.mostConnections);
  for (int wait = 0; wait < 6000 && crowd.trickling() < share; ++wait) std::this_thread::sleep_for(10ms);
  ASSERT_GE(crowd.trickling(), share);
  // Far longer than an answer takes on the busiest machine, far shorter than the crowd's hold.
  const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(defaults.head) / 2;
  for (int request = 0; request < 60; ++request)
    ASSERT_EQ(slowRequestsAsk(front.port(), certificate.certificateFile(), patience), 200) << "request " << request;
  EXPECT_LE(crowd.trickling(), share);
  EXPECT_GT(crowd.closedByServer(), 0) << "the connections past the address's share were refused";
}

}  // namespace
