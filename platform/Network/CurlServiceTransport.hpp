#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/Service/ServiceTransport.hpp"
#include "platform/Network/NetworkPath.hpp"

namespace tallowmere::platform {

// The service's requests over libcurl, each carried on its caller's own thread (no hand-off to
// another thread and back). Connections stay open with the handles of finished requests and are
// reused by the next request, from whichever thread; many callers at once each get one of their own.
//
// Every handle gets the program's secure set-up (https only, no redirects, no cookies, the
// address verbatim). A call gives up after 60 s without progress; a recording part after 60 s
// without progress or 600 s in all, and first waits for a network while the computer is offline.
// Destroy it only when no call is in flight.
class CurlServiceTransport final : public ServiceTransport {
 public:
  struct Settings {
    std::chrono::seconds callIdle{60};
    std::chrono::seconds partIdle{60};
    std::chrono::seconds partTotal{600};
    std::chrono::seconds connect{60};
    // Certificates to trust in place of the system's (tests trust their own loopback server).
    std::optional<std::filesystem::path> certificateAuthorities;
    // The one certificate the service is trusted by, by its SHA-256 fingerprint (a service of the
    // person's own); none: the system's store vouches for it.
    std::optional<std::string> pinnedCertificateSHA256;
    // None: parts never wait for a network.
    std::shared_ptr<NetworkPath> networkPath;
  };

  explicit CurlServiceTransport(Settings settings);
  ~CurlServiceTransport() override;
  CurlServiceTransport(const CurlServiceTransport&) = delete;
  CurlServiceTransport& operator=(const CurlServiceTransport&) = delete;

  [[nodiscard]] std::expected<ServiceAnswer, TransportFailure> perform(const ServiceRequest& request,
                                                                       std::stop_token stop = {}) override;

 private:
  struct Lanes;
  Settings settings_;
  std::unique_ptr<Lanes> lanes_;
};

}  // namespace tallowmere::platform
