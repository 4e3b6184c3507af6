#include "platform/ServiceDouble/tests/TricklingConnections.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace tallowmere::testing {

namespace {

using TricklingClock = std::chrono::steady_clock;

// A head that never ends: a header whose value goes on for as long as the server reads it.
constexpr char tricklingHead[] = "GET /v1/configuration HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Trickle: ";

struct TricklingOne {
  enum class State { closed, connecting, handshaking, trickling };
  State state = State::closed;
  int socket = -1;
  SSL* tls = nullptr;
  std::size_t sent = 0;
  TricklingClock::time_point next{};

  void close() {
    if (tls) SSL_free(tls);
    tls = nullptr;
    if (socket >= 0) ::close(socket);
    socket = -1;
    state = State::closed;
    sent = 0;
  }
};

int tricklingOpen(const std::string& from, int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      (::connect(socket, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
    ::close(socket);
    return -1;
  }
  return socket;
}

// What the connection waits for now: readable, writable, or only its next beat.
short tricklingWaitsFor(const TricklingOne& one, bool wantsWrite) {
  switch (one.state) {
    case TricklingOne::State::connecting:
      return POLLOUT;
    case TricklingOne::State::handshaking:
      return wantsWrite ? POLLOUT : POLLIN;
    case TricklingOne::State::trickling:
      return POLLIN;  // only the server's closing (or a session ticket) comes
    case TricklingOne::State::closed:
      break;
  }
  return 0;
}

}  // namespace

TricklingConnections::TricklingConnections(Settings settings)
    : settings_(std::move(settings)), thread_([this] { run(); }) {}

TricklingConnections::~TricklingConnections() {
  stopping_ = true;
  thread_.join();
}

void TricklingConnections::run() {
  // A write to a connection the server closed must fail, not end the program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  std::vector<TricklingOne> all(static_cast<std::size_t>(settings_.connections));
  std::vector<bool> wantsWrite(all.size(), false);
  const auto closedByServer = [&](TricklingOne& one) {
    if (one.state == TricklingOne::State::trickling) --trickling_;
    one.close();
    ++closedByServer_;
    one.next = TricklingClock::now() + settings_.beat;
  };
  const auto handshake = [&](std::size_t n) {
    auto& one = all[n];
    const int done = SSL_do_handshake(one.tls);
    if (done == 1) {
      one.state = TricklingOne::State::trickling;
      ++trickling_;
      one.next = TricklingClock::now();
      return;
    }
    const int why = SSL_get_error(one.tls, done);
    ERR_clear_error();
    if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE)
      wantsWrite[n] = why == SSL_ERROR_WANT_WRITE;
    else
      closedByServer(one);
  };
  std::vector<pollfd> waiting;
  std::vector<std::size_t> whose;
  while (!stopping_) {
    const auto now = TricklingClock::now();
    for (std::size_t n = 0; n < all.size(); ++n) {
      auto& one = all[n];
      if (one.next > now) continue;
      if (one.state == TricklingOne::State::closed) {
        one.socket = tricklingOpen(settings_.from, settings_.port);
        one.state = one.socket < 0 ? TricklingOne::State::closed : TricklingOne::State::connecting;
        one.next = now + settings_.beat;
      } else if (one.state == TricklingOne::State::trickling) {
        // The head's next byte: its start, then the header's value for ever.
        const std::size_t start = sizeof tricklingHead - 1;
        const char byte = one.sent < start ? tricklingHead[one.sent] : 'a';
        const int written = SSL_write(one.tls, &byte, 1);
        ERR_clear_error();
        if (written == 1) {
          ++one.sent;
          ++bytesSent_;
          one.next = now + settings_.beat;
        } else {
          closedByServer(one);
        }
      }
    }
    waiting.clear();
    whose.clear();
    for (std::size_t n = 0; n < all.size(); ++n) {
      if (const short events = tricklingWaitsFor(all[n], wantsWrite[n])) {
        waiting.push_back({all[n].socket, events, 0});
        whose.push_back(n);
      }
    }
    if (::poll(waiting.data(), waiting.size(), 20) <= 0) continue;
    for (std::size_t w = 0; w < waiting.size(); ++w) {
      if (!waiting[w].revents) continue;
      const std::size_t n = whose[w];
      auto& one = all[n];
      if (one.state == TricklingOne::State::connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(one.socket, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
          closedByServer(one);
          continue;
        }
        one.tls = SSL_new(context.get());
        SSL_set_fd(one.tls, one.socket);
        SSL_set_connect_state(one.tls);
        one.state = TricklingOne::State::handshaking;
        handshake(n);
      } else if (one.state == TricklingOne::State::handshaking) {
        handshake(n);
      } else if (one.state == TricklingOne::State::trickling) {
        // A session ticket is read and nothing more; anything else is the server's closing.
        char buffer[512];
        const int read = SSL_read(one.tls, buffer, sizeof buffer);
        const int why = read > 0 ? SSL_ERROR_NONE : SSL_get_error(one.tls, read);
        ERR_clear_error();
        if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE) closedByServer(one);
      }
    }
  }
  for (auto& one : all) one.close();
}

}  // namespace tallowmere::testing
