#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/Environment/AppInfo.hpp"
#include "core/Service/ServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"

namespace tallowmere::platform {

// The one service client of the program, made once at start-up: an address that is https with a
// host gives the HTTPS client over libcurl, with the client header of this build; anything else
// gives `NoService`, and every account, sync and sharing surface then says the service cannot be
// reached.
std::shared_ptr<ServiceClient> chooseServiceClient(std::optional<std::string_view> address, const AppInfo& appInfo,
                                                   CurlServiceTransport::Settings settings = {});

// The client of this build: its built-in address, and Qt's view of the network for parts that
// wait while the computer is offline. A build with the service double and without an address gets
// the double over its loopback front.
std::shared_ptr<ServiceClient> serviceClientOfThisBuild(const AppInfo& appInfo);

}  // namespace tallowmere::platform
