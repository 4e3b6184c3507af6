#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/ServiceRules/RequestLimits.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"

namespace tallowmere::platform {

// Where a bounded front listens: an IPv4 address (loopback unless told otherwise) and a port (0: one
// the system picks; a fixed port another server holds is refused).
struct BoundedFrontPlace {
  std::string host = "127.0.0.1";
  int port = 0;
  bool operator==(const BoundedFrontPlace&) const = default;
};

// How long a connection may take over its request, and how many may be open at once. The defaults
// are the service's; a test sets them short.
struct BoundedFrontBounds {
  // At most this many connections at once; each takes a thread while it is open. Past it the
  // server leaves new connections waiting until one closes.
  unsigned mostConnections = 512;
  // A connection quiet for this long is closed, and a kept-alive connection must bring its next
  // request line and headers within this long of the last answer.
  std::chrono::milliseconds idle{30'000};
  // A new connection must bring its TLS handshake, request line and headers within this long,
  // however it trickles them.
  std::chrono::milliseconds head{10'000};
  // After its head, a body must come at this many bytes a second on average, past a first
  // allowance of `head`: a 64 MiB storage write at 8 KiB/s still goes through, a byte a second
  // is cut once the allowance is spent.
  std::int64_t leastBodyBytesPerSecond = 8'192;
  // What a request's head and body (by route) may hold.
  RequestLimits::Bounds request;
  // At most this many connections from one address at once, one more closed as it is accepted
  // (before its handshake, so it costs neither a thread nor TLS); 0: only `mostConnections` bounds
  // them. An eighth of all: one address cannot hold the front, and a household of computers behind
  // one router, each with a few connections, still has room.
  unsigned connectionsPerAddress = 64;
  bool operator==(const BoundedFrontBounds&) const = default;
};

// An HTTPS server that reads each request within `RequestLimits` and hands it to `answer` on a
// thread of its own connection: the request line and headers together are held to
// `RequestLimits::headBytes` (past it the request is answered 431 or 414 unread), and a body to
// its route's limit (a declared length past it is answered 413 "request.too_large" before a byte
// of the body is read; a chunked body past it is dropped as it comes and answered so). Connections
// are counted, idle ones closed and slow ones cut (`BoundedFrontBounds`), so that neither many
// clients nor slow ones hold more than a bounded share of memory or keep others from an answer.
// The double's front and the service both serve through it.
class BoundedFront {
 public:
  // Each request is handed over whole: its body may be kept as it is, never copied.
  using Answering = std::function<RulesHttpAnswer(RulesHttpRequest)>;

  // Starts serving at once with the PEM certificate and key. Throws std::runtime_error when it
  // cannot (the address or port unusable or taken, TLS refused).
  BoundedFront(Answering answer, BoundedFrontPlace place, std::string certificatePEM, std::string keyPEM,
               BoundedFrontBounds bounds = {});
  // Stops listening and waits for the requests in flight.
  ~BoundedFront();
  BoundedFront(const BoundedFront&) = delete;
  BoundedFront& operator=(const BoundedFront&) = delete;

  int port() const;
  // Connections open now.
  unsigned openConnections() const;
  // Connections cut so far for bringing their request too slowly.
  long slowConnectionsCut() const;

 private:
  struct Daemon;
  std::unique_ptr<Daemon> daemon_;
};

}  // namespace tallowmere::platform
