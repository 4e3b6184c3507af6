#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Environment/AppInfo.hpp"
#include "core/Environment/ServiceInUse.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Settings/OwnService.hpp"
#include "platform/Network/CurlServiceTransport.hpp"

namespace tallowmere::platform {

// The one service client of the program, made once at start-up: an address that is https with a
// host gives the HTTPS client over libcurl, with the client header of this build; anything else
// gives `NoService`, and every account, sync, sharing and report surface then says that this build
// has no service. Where the client trusts certificates of its own (a double's), the transcription
// route at its address trusts the same ones.
std::shared_ptr<ServiceClient> chooseServiceClient(std::optional<std::string_view> address, const AppInfo& appInfo,
                                                   CurlServiceTransport::Settings settings = {});

// The client of the person's own service: the HTTPS client at its address, trusting the system's
// store or, when a fingerprint was trusted, exactly that one certificate (the transcription route
// at its address too). Parts wait for a network as `settings` says.
std::shared_ptr<ServiceClient> ownServiceClient(const OwnService& own, const AppInfo& appInfo,
                                                CurlServiceTransport::Settings settings = {});

// The service a run of the program talks to, and which one it is.
struct ChosenService {
  std::shared_ptr<ServiceClient> client;
  ServiceInUse inUse;
};

// The client of this build: the person's own service when they chose one (in every build),
// else the build's built-in address, with Qt's view of the network for parts that wait while the
// computer is offline. A build with the service double and without an address gets the double
// over loopback (`loopbackServiceDouble`), which tells `doubleCodeShown` of the codes its own
// double sends; no other build calls it.
ChosenService serviceOfThisBuild(const AppInfo& appInfo, const std::optional<OwnService>& own,
                                 std::function<void(const std::string& code)> doubleCodeShown = {});
// Whether this build has a service of its own to go back to (a built-in address, or the double).
bool buildHasItsOwnService();

}  // namespace tallowmere::platform
