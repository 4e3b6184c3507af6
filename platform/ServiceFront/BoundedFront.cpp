#include "platform/ServiceFront/BoundedFront.hpp"

#include <gnutls/gnutls.h>
#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "core/ServiceRules/RequestLimits.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "platform/ServiceFront/PeerAddress.hpp"
#include "platform/ServiceFront/SlowRequestWatch.hpp"

namespace tallowmere::platform {

namespace {

// What one request has brought so far; made when its head has been read, gone when it ends.
struct BoundedFrontRequest {
  std::int64_t limit = 0;
  base::Bytes body;
  bool overLimit = false;
  bool answered = false;
  SlowRequestWatch::Clock::time_point headIn{};
  std::int64_t bodyBytesIn = 0;       // kept or not
  gnutls_session_t corked = nullptr;  // its answer held together, to be let go once it is all written
};

// An answer's body this small goes with its head in one TLS record (a record holds 16 KiB): one
// record to seal and for the client to open, and the head never pushed out ahead of its body.
constexpr std::size_t boundedFrontOneRecordBody = 15 * 1024;

RulesHttpAnswer boundedFrontTooLarge() { return RulesRouteAnswers::json(413, {{"code", "request.too_large"}}); }

void boundedFrontFreeBody(void* body) { delete static_cast<base::Bytes*>(body); }

MHD_Result boundedFrontQueue(MHD_Connection* connection, RulesHttpAnswer answer) {
  // The body goes out of its own buffer, handed to the server (a recording's range is megabytes).
  auto* body = new base::Bytes(std::move(answer.body));
  MHD_Response* response =
      MHD_create_response_from_buffer_with_free_callback_cls(body->size(), body->data(), &boundedFrontFreeBody, body);
  if (!response) {
    delete body;
    return MHD_NO;
  }
  if (!body->empty() || answer.status == 200 || answer.status == 206)
    MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
  if (answer.retryAfterSeconds)
    MHD_add_response_header(response, "Retry-After", std::to_string(*answer.retryAfterSeconds).c_str());
  for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
  MHD_destroy_response(response);
  return queued;
}

std::optional<std::string> boundedFrontHeader(MHD_Connection* connection, const char* name) {
  const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
  if (!value) return std::nullopt;
  return std::string(value);
}

MHD_Result boundedFrontQueryValue(void* query, MHD_ValueKind, const char* key, const char* value) {
  if (key) static_cast<std::map<std::string, std::string>*>(query)->try_emplace(key, value ? value : "");
  return MHD_YES;
}

RulesHttpRequest boundedFrontRequestOf(MHD_Connection* connection, const char* method, const char* path,
                                       base::Bytes body) {
  RulesHttpRequest request;
  request.method = method;
  request.path = path;
  if (auto authorization = boundedFrontHeader(connection, "Authorization"))
    request.bearerToken = bearerTokenOf(*authorization);
  if (auto tag = boundedFrontHeader(connection, "If-None-Match")) {
    if (tag->size() >= 2 && tag->front() == '"' && tag->back() == '"') *tag = tag->substr(1, tag->size() - 2);
    request.ifNoneMatch = std::move(tag);
  }
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, boundedFrontQueryValue, &request.query);
  request.range = boundedFrontHeader(connection, "Range");
  const auto* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  request.peerAddress = peerAddressText(client ? client->client_addr : nullptr);
  request.body = std::move(body);
  return request;
}

// The length the head declares, when it reads.
std::optional<std::uint64_t> boundedFrontDeclaredLength(MHD_Connection* connection) {
  const auto declared = boundedFrontHeader(connection, "Content-Length");
  if (!declared) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, failed] = std::from_chars(declared->data(), declared->data() + declared->size(), length);
  if (failed != std::errc() || end != declared->data() + declared->size()) return std::nullopt;
  return length;
}

// A declared length past the limit; an unreadable one is the server's to refuse.
bool boundedFrontDeclaresTooMuch(MHD_Connection* connection, std::int64_t limit) {
  const auto length = boundedFrontDeclaredLength(connection);
  return length && *length > static_cast<std::uint64_t>(limit);
}

// Takes a piece of the body; once the body passes its limit nothing more of it is kept.
void boundedFrontTake(BoundedFrontRequest& request, const char* data, std::size_t size) {
  if (request.overLimit) return;
  if (static_cast<std::int64_t>(request.body.size() + size) > request.limit) {
    request.overLimit = true;
    base::Bytes().swap(request.body);
    return;
  }
  request.body.insert(request.body.end(), data, data + size);
}

// Holds the small answer about to be written, so that the server's writes of its head and of its
// body become one record when it is let go.
gnutls_session_t boundedFrontCork(MHD_Connection* connection, const RulesHttpAnswer& answer) {
  if (answer.body.size() > boundedFrontOneRecordBody) return nullptr;
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
  if (!info || !info->tls_session) return nullptr;
  auto* session = static_cast<gnutls_session_t>(info->tls_session);
  gnutls_record_cork(session);
  return session;
}

// Writes out an answer held back. The socket does not block: when it is full (a client not
// reading), this waits for room, until the client reads or the watch cuts the connection. The
// server leaves its socket corked between answers and pushes each of its own writes out; this
// write is pushed so too, or it would wait for the kernel's cork to time out.
void boundedFrontUncork(gnutls_session_t session, MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (!info) return;
  while (true) {
    const int sent = gnutls_record_uncork(session, 0);
    if (sent >= 0) break;
    if (sent != GNUTLS_E_AGAIN && sent != GNUTLS_E_INTERRUPTED) return;
    pollfd room{info->connect_fd, POLLOUT, 0};
    if (::poll(&room, 1, -1) < 0 && errno != EINTR) return;
  }
  const int push = 1;
  ::setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &push, sizeof push);
}

// The connection's entry in the watch, made when it opened.
SlowRequestWatch::Watched* boundedFrontWatched(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<SlowRequestWatch::Watched*>(info->socket_context) : nullptr;
}

// When the body brought so far must be in: past the first allowance, at the least rate.
SlowRequestWatch::Clock::time_point boundedFrontBodyDeadline(const BoundedFrontRequest& request,
                                                             const BoundedFrontBounds& bounds) {
  const auto earned =
      std::chrono::milliseconds(request.bodyBytesIn * 1000 / std::max<std::int64_t>(1, bounds.leastBodyBytesPerSecond));
  return request.headIn + bounds.head + earned;
}

// A listening socket of our own: address reuse lets a server start again at once on its port,
// but never beside a server that still listens there.
int boundedFrontListen(const BoundedFrontPlace& place) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(place.port));
  if (place.port < 0 || place.port > 65535 || ::inet_pton(AF_INET, place.host.c_str(), &address.sin_addr) != 1)
    throw std::runtime_error("not an address to serve at: " + place.host + ":" + std::to_string(place.port));
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) throw std::runtime_error("no socket to serve at");
  int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 128) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(socket);
    throw std::runtime_error("port " + std::to_string(place.port) + " on " + place.host +
                             " is taken or cannot be used: " + reason);
  }
  return socket;
}

int boundedFrontPortOf(int socket) {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
  return ntohs(bound.sin_port);
}

// TLS 1.2 and 1.3 only: 1.0 and 1.1 rest on digests and ciphers long broken, and every client we
// speak to (libcurl, browsers for the share page) has spoken 1.2 for years.
constexpr const char* boundedFrontTlsPriorities = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";

}  // namespace

struct BoundedFront::Daemon {
  Answering answer;
  std::string certificate;
  std::string key;
  BoundedFrontBounds bounds;
  SlowRequestWatch watch;
  MHD_Daemon* daemon = nullptr;
  int port = 0;

  void setDeadline(MHD_Connection* connection, std::optional<SlowRequestWatch::Clock::time_point> deadline) {
    if (auto* watched = boundedFrontWatched(connection)) watch.setDeadline(watched, deadline);
  }

  // A connection opened must bring its first head in time; one closed leaves the watch before its
  // socket is closed.
  static void connectionChanged(void* self, MHD_Connection* connection, void** context,
                                MHD_ConnectionNotificationCode code) {
    auto& daemon = *static_cast<Daemon*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info) *context = daemon.watch.watch(info->connect_fd, SlowRequestWatch::Clock::now() + daemon.bounds.head);
      return;
    }
    if (*context) daemon.watch.forget(static_cast<SlowRequestWatch::Watched*>(*context));
    *context = nullptr;
  }

  // A request ended: its answer held back goes out, and a kept-alive connection must bring the
  // next one's head within the idle time (a client that does not take the answer is cut then).
  static void requestEnded(void* self, MHD_Connection* connection, void** slot, MHD_RequestTerminationCode) {
    auto& daemon = *static_cast<Daemon*>(self);
    auto* request = static_cast<BoundedFrontRequest*>(*slot);
    *slot = nullptr;
    daemon.setDeadline(connection, SlowRequestWatch::Clock::now() + daemon.bounds.idle);
    if (request && request->corked) boundedFrontUncork(request->corked, connection);
    delete request;
  }

  static MHD_Result serve(void* self, MHD_Connection* connection, const char* path, const char* method, const char*,
                          const char* data, std::size_t* size, void** slot) {
    auto& daemon = *static_cast<Daemon*>(self);
    auto* request = static_cast<BoundedFrontRequest*>(*slot);
    if (!request) {
      // The head is read: the limit is known before any of the body is.
      request = new BoundedFrontRequest{
          daemon.bounds.request.bodyLimitOf(method, path), {}, false, false, SlowRequestWatch::Clock::now(), 0};
      *slot = request;
      if (boundedFrontDeclaresTooMuch(connection, request->limit)) {
        request->answered = true;
        daemon.setDeadline(connection, std::nullopt);
        return boundedFrontQueue(connection, boundedFrontTooLarge());
      }
      // A body within its limit goes into one buffer of its declared length, never grown by copies
      // (the pages are only taken as its bytes arrive).
      if (const auto length = boundedFrontDeclaredLength(connection); length && *length > 0)
        request->body.reserve(static_cast<std::size_t>(*length));
      daemon.setDeadline(connection, boundedFrontBodyDeadline(*request, daemon.bounds));
      return MHD_YES;
    }
    if (*size > 0) {
      boundedFrontTake(*request, data, *size);
      request->bodyBytesIn += static_cast<std::int64_t>(*size);
      *size = 0;
      daemon.setDeadline(connection, boundedFrontBodyDeadline(*request, daemon.bounds));
      return MHD_YES;
    }
    if (request->answered) return MHD_YES;
    request->answered = true;
    // The request is in: its answer may take as long as it takes (a long poll holds on purpose).
    daemon.setDeadline(connection, std::nullopt);
    if (request->overLimit) return boundedFrontQueue(connection, boundedFrontTooLarge());
    auto answer = daemon.answer(boundedFrontRequestOf(connection, method, path, std::move(request->body)));
    request->corked = boundedFrontCork(connection, answer);
    return boundedFrontQueue(connection, std::move(answer));
  }
};

BoundedFront::BoundedFront(Answering answer, BoundedFrontPlace place, std::string certificatePEM, std::string keyPEM,
                           BoundedFrontBounds bounds)
    : daemon_(std::make_unique<Daemon>()) {
  daemon_->answer = std::move(answer);
  daemon_->bounds = bounds;
  // The server counts quiet time in whole seconds.
  const auto idleSeconds = static_cast<unsigned>(std::max<std::int64_t>(1, (bounds.idle.count() + 999) / 1000));
  daemon_->certificate = std::move(certificatePEM);
  daemon_->key = std::move(keyPEM);
  const int socket = boundedFrontListen(place);
  daemon_->port = boundedFrontPortOf(socket);
  // One thread per connection: a long poll or a slow storage read holds its own connection only.
  // The connection's memory holds its head: the request line and headers must fit in it.
  daemon_->daemon = MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_TLS, 0,
                                     nullptr, nullptr, &Daemon::serve, daemon_.get(),                          //
                                     MHD_OPTION_LISTEN_SOCKET, socket,                                         //
                                     MHD_OPTION_HTTPS_MEM_CERT, daemon_->certificate.c_str(),                  //
                                     MHD_OPTION_HTTPS_MEM_KEY, daemon_->key.c_str(),                           //
                                     MHD_OPTION_HTTPS_PRIORITIES, boundedFrontTlsPriorities,                   //
                                     MHD_OPTION_CONNECTION_MEMORY_LIMIT, bounds.request.headBytes,             //
                                     MHD_OPTION_CONNECTION_LIMIT, bounds.mostConnections,                      //
                                     MHD_OPTION_PER_IP_CONNECTION_LIMIT, bounds.connectionsPerAddress,         //
                                     MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,                               //
                                     MHD_OPTION_NOTIFY_COMPLETED, &Daemon::requestEnded, daemon_.get(),        //
                                     MHD_OPTION_NOTIFY_CONNECTION, &Daemon::connectionChanged, daemon_.get(),  //
                                     MHD_OPTION_END);
  if (!daemon_->daemon) {
    ::close(socket);
    throw std::runtime_error("the HTTPS server cannot start (TLS refused the certificate or key)");
  }
}

BoundedFront::~BoundedFront() { MHD_stop_daemon(daemon_->daemon); }

int BoundedFront::port() const { return daemon_->port; }

unsigned BoundedFront::openConnections() const {
  const auto* info = MHD_get_daemon_info(daemon_->daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
  return info ? info->num_connections : 0;
}

long BoundedFront::slowConnectionsCut() const { return daemon_->watch.cuts(); }

}  // namespace tallowmere::platform
