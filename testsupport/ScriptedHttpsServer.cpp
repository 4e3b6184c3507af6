#include "testsupport/ScriptedHttpsServer.hpp"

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
#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "testsupport/LoopbackCertificate.hpp"

namespace tallowmere::testing {

namespace {

void require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(std::string("test server: ") + what);
}

const char* reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::string lowered(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

struct ScriptedHttpsServer::Tls {
  testsupport::LoopbackCertificate certificate;
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

ScriptedHttpsServer::ScriptedHttpsServer(Connections connections)
    : tls_(std::make_unique<Tls>()), connectionMode_(connections) {
  certificateFile_ = tls_->certificate.certificateFile();

  tls_->context = SSL_CTX_new(TLS_server_method());
  require(tls_->context && SSL_CTX_use_certificate(tls_->context, tls_->certificate.certificate()) == 1 &&
              SSL_CTX_use_PrivateKey(tls_->context, tls_->certificate.key()) == 1,
          "no TLS context");

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  require(listener_ >= 0, "no socket");
  // A small receive buffer, inherited by accepted connections, so that a server that stops reading
  // stops the client's upload soon instead of after megabytes.
  int small = 8192;
  ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  require(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "no bind");
  require(::listen(listener_, 16) == 0, "no listen");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  require(::pipe2(stopPipe_, O_CLOEXEC) == 0, "no pipe");
  thread_ = std::thread([this] { serve(); });
}

ScriptedHttpsServer::~ScriptedHttpsServer() {
  (void)!::write(stopPipe_[1], "x", 1);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

void ScriptedHttpsServer::script(Step step) {
  std::lock_guard guard(lock_);
  script_.push_back(std::move(step));
}

std::string ScriptedHttpsServer::address(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::vector<ScriptedHttpsServer::Request> ScriptedHttpsServer::requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

std::uint64_t ScriptedHttpsServer::bodyBytesSent() const {
  std::lock_guard guard(lock_);
  return bodyBytesSent_;
}

std::size_t ScriptedHttpsServer::connectionCount() const {
  std::lock_guard guard(lock_);
  return accepted_;
}

bool ScriptedHttpsServer::waitForServed(std::size_t count) const {
  std::unique_lock held(lock_);
  return changed_.wait_for(held, std::chrono::minutes(1), [&] { return served_ >= count; });
}

bool ScriptedHttpsServer::waitForRequests(std::size_t count) const {
  std::unique_lock held(lock_);
  return changed_.wait_for(held, std::chrono::minutes(1), [&] { return requests_.size() >= count; });
}

ScriptedHttpsServer::Step ScriptedHttpsServer::nextStep() {
  std::lock_guard guard(lock_);
  if (script_.empty()) return Step{Answer{500, {}, "no step scripted"}, std::nullopt};
  Step step = std::move(script_.front());
  script_.pop_front();
  return step;
}

void ScriptedHttpsServer::serve() {
  while (true) {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents) break;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) continue;
    {
      std::lock_guard guard(lock_);
      ++accepted_;
    }
    // Connections closed after each answer take their step as they arrive; kept-open ones take
    // one per request.
    std::optional<Step> step;
    if (connectionMode_ == Connections::closedAfterEachAnswer) step = nextStep();
    connections_.emplace_back([this, connection, step = std::move(step)] {
      serveOne(connection, step);
      ::close(connection);
      {
        std::lock_guard guard(lock_);
        ++served_;
      }
      changed_.notify_all();
    });
  }
  // The stop is seen by every connection still open: each ends and is joined here.
  for (auto& connection : connections_) connection.join();
}

namespace {

// Waits until the socket is ready for `events`, the peer hung up, or the server stops.
bool waitFor(int socket, short events, int stopFd) {
  pollfd watched[2] = {{socket, static_cast<short>(events | POLLRDHUP), 0}, {stopFd, POLLIN, 0}};
  while (::poll(watched, 2, -1) < 0) {
  }
  return watched[1].revents == 0 && (watched[0].revents & (POLLERR | POLLNVAL)) == 0;
}

// Runs one TLS operation on the non-blocking socket to its end; -1 when the connection ended or
// the server stops.
template <typename Operation>
int drive(SSL* ssl, int socket, int stopFd, Operation operation) {
  while (true) {
    const int done = operation();
    if (done > 0) return done;
    const int error = SSL_get_error(ssl, done);
    short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (events == 0 || !waitFor(socket, events, stopFd)) return -1;
  }
}

}  // namespace

void ScriptedHttpsServer::serveOne(int socket, std::optional<Step> acceptedStep) {
  // A client that hangs up while an answer is written gives this thread a write error, never a
  // SIGPIPE that would end the test program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  SSL* ssl = SSL_new(tls_->context);
  SSL_set_fd(ssl, socket);
  const int stopFd = stopPipe_[0];
  if (drive(ssl, socket, stopFd, [&] { return SSL_accept(ssl); }) < 0) {
    SSL_free(ssl);
    return;
  }
  int recordsRead = 0;
  auto readSome = [&](std::string& into, std::size_t most) {
    char buffer[16384];
    const int got = drive(ssl, socket, stopFd,
                          [&] { return SSL_read(ssl, buffer, static_cast<int>(std::min(most, sizeof buffer))); });
    if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
    if (got > 0) ++recordsRead;
    return got > 0;
  };

  // Bytes read past the end of one request belong to the next one on a kept-open connection.
  std::string received;
  while (true) {
    Request request;
    recordsRead = 0;
    std::size_t headerEnd = std::string::npos;
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos)
      if (!readSome(received, 16384)) break;
    // A kept-open connection that the client closed between requests ends here without a request.
    if (headerEnd == std::string::npos && !acceptedStep && received.empty()) break;
    const Step step = acceptedStep ? *acceptedStep : nextStep();
    std::size_t contentLength = 0;
    if (headerEnd != std::string::npos) {
      std::string head = received.substr(0, headerEnd);
      received.erase(0, headerEnd + 4);
      std::size_t lineEnd = head.find("\r\n");
      std::string first = head.substr(0, lineEnd);
      request.method = first.substr(0, first.find(' '));
      request.target = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
      while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        request.headerLines.push_back(line);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = lowered(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        auto& held = request.headers[key];
        held = held.empty() ? value : held + ", " + value;
      }
      if (auto length = request.headers.find("content-length"); length != request.headers.end())
        contentLength = std::stoul(length->second);
      // While stalling, the body is left unread once a little of it came in.
      const std::size_t wanted =
          step.fault == Fault::stallWhileReading ? std::min<std::size_t>(contentLength, 16384) : contentLength;
      while (received.size() < wanted)
        if (!readSome(received, wanted - received.size())) break;
      const std::size_t taken = std::min(wanted, received.size());
      request.body = received.substr(0, taken);
      received.erase(0, taken);
      request.complete = request.body.size() >= contentLength;
    }
    request.tlsRecords = recordsRead;
    {
      std::lock_guard guard(lock_);
      requests_.push_back(request);
    }
    changed_.notify_all();

    if (step.fault == Fault::stallAfterRequest || step.fault == Fault::stallWhileReading) {
      // Nothing more is sent; the connection stays open until the client hangs up or the server
      // stops. (A client that gives up with its body unsent cannot even hang up: only the stop ends it.)
      waitFor(socket, POLLRDHUP, stopFd);
      break;
    }
    if (!step.answer) break;  // dropAfterRequest: closed without a word
    const bool keepOpen = !acceptedStep && headerEnd != std::string::npos;
    const Answer& answer = *step.answer;
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonOf(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
    if (answer.announcesLength)
      out += "Content-Length: " + std::to_string(answer.body.size() * answer.repeats) + "\r\n";
    out += std::string(keepOpen ? "" : "Connection: close\r\n") + "\r\n";
    const auto sendAll = [&](const std::string& bytes) {
      std::size_t written = 0;
      while (written < bytes.size()) {
        const int sent = drive(ssl, socket, stopFd, [&] {
          return SSL_write(ssl, bytes.data() + written, static_cast<int>(bytes.size() - written));
        });
        if (sent <= 0) return false;
        written += static_cast<std::size_t>(sent);
      }
      return true;
    };
    bool whole = sendAll(out);
    for (std::uint64_t time = 0; whole && time < answer.repeats; ++time) {
      whole = sendAll(answer.body);
      if (!whole) break;
      std::lock_guard guard(lock_);
      bodyBytesSent_ += answer.body.size();
    }
    if (!keepOpen) {
      SSL_shutdown(ssl);
      break;
    }
  }
  SSL_free(ssl);
}

}  // namespace tallowmere::testing
