/*
 * Accepts TLS connections on a loopback port, gives each a thread of its own, counts the body
 * bytes that arrive and answers each request. The constructor settles the context, the port and
 * the core before it starts the accepting thread, since the threads read them without a lock.
 * Sockets and serving threads are listed under one mutex, and the destructor uses those lists to
 * wake, join and close, in that order. A companion guard moves the measuring thread off the
 * serving core and later puts it back.
 */
#include "bench/HttpsSinkServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "testsupport/LoopbackCertificate.hpp"

namespace bench {

namespace {

constexpr std::size_t sinkHeadMost = 64 * 1024;
constexpr std::size_t sinkReadSize = 256 * 1024;

// Header names may come in any case, so the head is lowered before it is searched. The unsigned
// char matters: std::tolower is undefined for most negative values.
std::string sinkLowered(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Expects a lowered head. The leading line break ties the match to the start of a header line, and
// 17 is the length of the text searched for. strtoull skips the blank and stops at the line's end.
// Without the header the body counts as empty.
std::uint64_t sinkContentLength(const std::string& head) {
  const auto at = head.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::strtoull(head.c_str() + at + 17, nullptr, 10);
}

// In ascending order, so the last entry is the highest core. Empty where the mask can't be read,
// which the callers take as no pinning.
std::vector<int> sinkAllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &set)) cores.push_back(core);
  return cores;
}

void sinkRunOn(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int core : cores) CPU_SET(core, &set);
  sched_setaffinity(0, sizeof set, &set);
}

bool sinkWrite(SSL* ssl, const std::string& bytes) { return SSL_write(ssl, bytes.data(), int(bytes.size())) > 0; }

}  // namespace

struct HttpsSinkServer::Tls {
  tallowmere::testsupport::LoopbackCertificate certificate;
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

HttpsSinkServer::HttpsSinkServer() : tls_(std::make_unique<Tls>()) {
  tls_->context = SSL_CTX_new(TLS_server_method());
  if (!tls_->context || SSL_CTX_use_certificate(tls_->context, tls_->certificate.certificate()) != 1 ||
      SSL_CTX_use_PrivateKey(tls_->context, tls_->certificate.key()) != 1)
    throw std::runtime_error("sink server: no TLS context");
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so the kernel picks a free one, and getsockname reads it back below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0)
    throw std::runtime_error("sink server: cannot listen");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (const auto cores = sinkAllowedCores(); cores.size() >= 2) core_ = cores.back();
  acceptor_ = std::thread([this] { accept(); });
}

HttpsSinkServer::~HttpsSinkServer() {
  stopping_ = true;
  // Shutting the sockets down wakes the blocked accept and reads; each thread then ends.
  ::shutdown(listener_, SHUT_RDWR);
  // The acceptor ends first, so neither list can grow while the steps below walk them.
  acceptor_.join();
  {
    std::lock_guard guard(lock_);
    for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
  }
  for (auto& connection : connections_) connection.join();
  // Closed after the joins: a descriptor closed sooner could be given out again while its thread
  // still used it.
  for (int socket : sockets_) ::close(socket);
  ::close(listener_);
}

std::string HttpsSinkServer::address(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

const std::filesystem::path& HttpsSinkServer::certificateFile() const { return tls_->certificate.certificateFile(); }

void HttpsSinkServer::accept() {
  while (!stopping_) {
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    std::lock_guard guard(lock_);
    // A client can be accepted just as the server stops; it is closed here and gets no thread.
    if (stopping_) {
      ::close(socket);
      break;
    }
    sockets_.push_back(socket);
    connections_.emplace_back([this, socket] { serveOne(socket); });
  }
}

// Request after request on one connection: the head is read, the body counted and dropped, and an
// empty 200 answers it.
void HttpsSinkServer::serveOne(int socket) {
  // A client that hangs up while the answer is written gives a write error, not a SIGPIPE.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  if (core_) sinkRunOn({*core_});
  SSL* ssl = SSL_new(tls_->context);
  SSL_set_fd(ssl, socket);
  std::vector<char> buffer(sinkReadSize);
  std::string pending;
  bool open = SSL_accept(ssl) == 1;
  while (open) {
    std::size_t headEnd;
    while (open && (headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
      const int got = SSL_read(ssl, buffer.data(), int(buffer.size()));
      open = got > 0 && pending.size() < sinkHeadMost;
      if (got > 0) pending.append(buffer.data(), std::size_t(got));
    }
    if (!open) break;
    const auto head = sinkLowered(pending.substr(0, headEnd));
    pending.erase(0, headEnd + 4);
    // Such a client may hold its body back until it is told to go on.
    if (head.find("\r\nexpect: 100-continue") != std::string::npos)
      open = sinkWrite(ssl, "HTTP/1.1 100 Continue\r\n\r\n");
    std::uint64_t remaining = sinkContentLength(head);
    // Part of the body may arrive with the head. With 1000 bytes due and 300 held, 300 are dropped
    // and 700 remain; with 100 due and 300 held, 200 stay as the start of the next request.
    const auto held = std::min<std::uint64_t>(remaining, pending.size());
    pending.erase(0, held);
    remaining -= held;
    bodyBytes_ += held;
    while (open && remaining > 0) {
      // Capped at what is due, so a read can't run into the next request's head.
      const int got = SSL_read(ssl, buffer.data(), int(std::min<std::uint64_t>(buffer.size(), remaining)));
      open = got > 0;
      if (!open) break;
      remaining -= std::uint64_t(got);
      bodyBytes_ += std::uint64_t(got);
    }
    if (!open) break;
    // Counted before the answer goes out, so that a client that has its answer finds it counted.
    ++answered_;
    open = sinkWrite(ssl, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  }
  // SSL_set_fd leaves the descriptor with its caller, so this doesn't close the socket; the
  // destructor does.
  SSL_free(ssl);
}

// The old mask is saved before it is narrowed. A mask belongs to a thread, so this object must be
// destroyed on the thread that made it.
OffTheSinkCore::OffTheSinkCore(const HttpsSinkServer& sink) : cores_(sinkAllowedCores()) {
  if (!sink.core()) return;
  auto others = cores_;
  std::erase(others, *sink.core());
  if (!others.empty()) sinkRunOn(others);
}

OffTheSinkCore::~OffTheSinkCore() {
  if (!cores_.empty()) sinkRunOn(cores_);
}

}  // namespace bench
