#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ServiceRules/DoubleRoutes.hpp"

namespace tallowmere::platform {

// Where a bounded front listens: an IPv4 address (loopback unless told otherwise) and a port (0: one
// the system picks; a fixed port another server holds is refused).
struct BoundedFrontPlace {
  std::string host = "127.0.0.1";
  int port = 0;
  bool operator==(const BoundedFrontPlace&) const = default;
};

// An HTTPS server that reads each request within `RequestLimits` and hands it to `answer` on a
// thread of its own connection: the request line and headers together are held to
// `RequestLimits::headBytes` (past it the request is answered 431 or 414 unread), and a body to
// its route's limit (a declared length past it is answered 413 "request.too_large" before a byte
// of the body is read; a chunked body past it is dropped as it comes and answered so). Connections
// are counted and idle ones closed, so that neither many clients nor slow ones hold more than a
// bounded share of memory. The double's front and the service both serve through it.
class BoundedFront {
 public:
  using Answering = std::function<DoubleHttpAnswer(const DoubleHttpRequest&)>;
  // At most this many connections at once; each takes a thread while it is open.
  static constexpr unsigned mostConnections = 256;
  // A connection quiet for this long is closed.
  static constexpr unsigned idleSeconds = 60;

  // Starts serving at once with the PEM certificate and key. Throws std::runtime_error when it
  // cannot (the address or port unusable or taken, TLS refused).
  BoundedFront(Answering answer, BoundedFrontPlace place, std::string certificatePEM, std::string keyPEM);
  // Stops listening and waits for the requests in flight.
  ~BoundedFront();
  BoundedFront(const BoundedFront&) = delete;
  BoundedFront& operator=(const BoundedFront&) = delete;

  int port() const;

 private:
  struct Daemon;
  std::unique_ptr<Daemon> daemon_;
};

}  // namespace tallowmere::platform
