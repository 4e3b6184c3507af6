#include "platform/ServiceDouble/DoubleFront.hpp"

#include <httplib.h>

#include <sys/socket.h>

#include <stdexcept>
#include <thread>

#include "core/ServiceDouble/DoubleRoutes.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "testsupport/LoopbackCertificate.hpp"

namespace tallowmere::platform {

namespace {

DoubleHttpRequest doubleFrontRequest(const httplib::Request& in) {
  DoubleHttpRequest request;
  request.method = in.method;
  request.path = in.path;
  if (auto authorization = bearerTokenOf(in.get_header_value("Authorization"))) request.bearerToken = authorization;
  if (in.has_header("If-None-Match")) {
    std::string tag = in.get_header_value("If-None-Match");
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
    request.ifNoneMatch = tag;
  }
  for (const auto& [name, value] : in.params) request.query.try_emplace(name, value);
  if (in.has_header("Range")) request.range = in.get_header_value("Range");
  request.body = base::bytesOf(in.body);
  return request;
}

// Writes the certificate where other programs read it: whole, under a temporary name first.
std::filesystem::path doubleFrontPublish(const std::filesystem::path& certificate, const std::filesystem::path& folder) {
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  const auto published = folder / "certificate.pem";
  const auto partial = folder / "certificate.pem.partial";
  std::filesystem::copy_file(certificate, partial, std::filesystem::copy_options::overwrite_existing, failed);
  if (!failed) std::filesystem::rename(partial, published, failed);
  if (failed) throw std::runtime_error("service double: the certificate cannot be written into " + folder.string());
  return published;
}

// Reuse of the address lets a double start again at once on its port after the last one ended,
// but never beside a server that still listens there (the library's default would also share the
// port with it).
void doubleFrontSocketOptions(int socket) {
  int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

struct DoubleFront::Server {
  Answering answer;
  testsupport::LoopbackCertificate certificate;
  std::unique_ptr<httplib::SSLServer> https;
  int port = 0;
  std::optional<std::filesystem::path> published;
  std::thread listening;
  // Ends the double's long polls, so that stopping does not wait out their hold.
  std::function<void()> releaseHolds;
};

DoubleFront::DoubleFront(std::shared_ptr<FakeService> service, Place place)
    : DoubleFront(Answering([service](const DoubleHttpRequest& request) { return serveDoubleRequest(*service, request); }),
                  std::move(place)) {
  // The double hands out its storage, report and transcription addresses on this front.
  service->serveAt(address());
  server_->releaseHolds = [service] { service->releaseHolds(); };
}

DoubleFront::DoubleFront(Answering answer, Place place) : server_(std::make_unique<Server>()) {
  server_->answer = std::move(answer);
  server_->https = std::make_unique<httplib::SSLServer>(server_->certificate.certificateFile().c_str(),
                                                        server_->certificate.keyFile().c_str());
  if (!server_->https->is_valid()) throw std::runtime_error("service double: no TLS server");
  // Every request goes through the routes of the service; nothing else is reachable. (Handlers by
  // method rather than a pre-routing one: only they see the request's body.)
  auto serve = [answering = &server_->answer](const httplib::Request& in, httplib::Response& out) {
    const DoubleHttpAnswer answer = (*answering)(doubleFrontRequest(in));
    // The double answers a ranged read with the range's bytes already; the server must not cut
    // them again by the request's "Range".
    const_cast<httplib::Request&>(in).ranges.clear();
    out.status = answer.status;
    if (answer.retryAfterSeconds) out.set_header("Retry-After", std::to_string(*answer.retryAfterSeconds));
    for (const auto& [name, value] : answer.headers) out.set_header(name, value);
    if (!answer.body.empty() || answer.status == 200 || answer.status == 206)
      out.set_content(base::textOf(answer.body), answer.contentType);
  };
  // Small answers go out at once rather than wait for the client's acknowledgement, and a client
  // keeps its connection for many calls, as it does with the service.
  server_->https->set_tcp_nodelay(true);
  server_->https->set_keep_alive_max_count(1000);
  // The transcription route takes a multipart body, which the server would take apart; its bytes
  // are read as they came (the body is not read yet when the handler starts, so the server is told
  // it is plain bytes), since the double looks for the movie header in them.
  auto serveRaw = [serve](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& read) {
    auto& unread = const_cast<httplib::Request&>(in);
    unread.headers.erase("Content-Type");
    unread.headers.emplace("Content-Type", "application/octet-stream");
    std::string body;
    read([&](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    httplib::Request whole = in;
    whole.body = std::move(body);
    serve(whole, out);
  };
  server_->https->Post("/v1/transcriptions", serveRaw);
  // A kept connection holds its worker: enough workers that many calls at once (fifty signed-in
  // reads, say) each get one rather than wait for another connection's keep-alive to run out.
  server_->https->new_task_queue = [] { return new httplib::ThreadPool(64); };
  server_->https->Get(".*", serve).Post(".*", serve).Put(".*", serve).Delete(".*", serve);
  server_->https->set_socket_options(doubleFrontSocketOptions);
  if (place.port == 0) {
    server_->port = server_->https->bind_to_any_port("127.0.0.1");
    if (server_->port <= 0) throw std::runtime_error("service double: no port");
  } else {
    if (place.port < 0 || place.port > 65535 || !server_->https->bind_to_port("127.0.0.1", place.port))
      throw std::runtime_error("service double: port " + std::to_string(place.port) + " is taken or cannot be used");
    server_->port = place.port;
  }
  if (place.certificateFolder)
    server_->published = doubleFrontPublish(server_->certificate.certificateFile(), *place.certificateFolder);
  server_->listening = std::thread([https = server_->https.get()] { https->listen_after_bind(); });
  // Connections queue on the bound socket already; waiting for the loop only lets `stop` reach it.
  while (!server_->https->is_running()) std::this_thread::yield();
}

DoubleFront::~DoubleFront() {
  if (server_->releaseHolds) server_->releaseHolds();
  server_->https->stop();
  if (server_->listening.joinable()) server_->listening.join();
  std::error_code ignored;
  if (server_->published) std::filesystem::remove(*server_->published, ignored);
}

std::string DoubleFront::address() const { return "https://127.0.0.1:" + std::to_string(server_->port) + "/"; }

int DoubleFront::port() const { return server_->port; }

const std::filesystem::path& DoubleFront::certificateFile() const {
  return server_->published ? *server_->published : server_->certificate.certificateFile();
}

}  // namespace tallowmere::platform
