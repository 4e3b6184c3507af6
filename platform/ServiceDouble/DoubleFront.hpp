#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ServiceRules/RulesRoutes.hpp"

namespace tallowmere {
class FakeService;
}

namespace tallowmere::platform {

// Where a front serves: its port, and a folder for its certificate.
struct DoubleFrontPlace {
  // 0: a port the system picks. A fixed port that another server holds is refused.
  int port = 0;
  // Where the certificate is written for other programs to trust ("certificate.pem"), and removed
  // again when the front goes; none: only the front's private folder holds it.
  std::optional<std::filesystem::path> certificateFolder;
  // What GET `DoubleFront::healthPath` answers, as plain text; none: the route is not served.
  std::optional<std::string> healthToken = std::nullopt;
};

// The service double served over HTTPS on loopback, so that the real client (libcurl included)
// talks to it exactly as to the service: 127.0.0.1 on a port the system picks (or a fixed one),
// with a certificate made for this run that the client is told to trust. Each request is read,
// handed to the double and answered on the server's own threads; only the service's routes are
// served.
class DoubleFront {
 public:
  using Place = DoubleFrontPlace;
  // The double program's own route, beside the service's: it answers the token it was started
  // with, so that the one who started it knows the port answers with this double.
  static constexpr const char* healthPath = "/double/health";

  // Starts serving at once. Throws std::runtime_error when it cannot (no certificate, the port
  // taken or refused).
  explicit DoubleFront(std::shared_ptr<FakeService> service, Place place = {});
  // The same server answering every request with `answer`: to measure the server by itself.
  using Answering = std::function<RulesHttpAnswer(const RulesHttpRequest&)>;
  explicit DoubleFront(Answering answer, Place place = {});
  // Stops serving and waits for the requests in flight.
  ~DoubleFront();
  DoubleFront(const DoubleFront&) = delete;
  DoubleFront& operator=(const DoubleFront&) = delete;

  // "https://127.0.0.1:<port>/": the service address to give the client.
  std::string address() const;
  int port() const;
  const std::filesystem::path& certificateFile() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace tallowmere::platform
