#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Environment/AppInfo.hpp"
#include "core/Service/ServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"

namespace tallowmere::platform {

// The one service client of the program, made once at start-up: an address that is https with a
// host gives the HTTPS client over libcurl, with the client header of this build; anything else
// gives `NoService`, and every account, sync, sharing and report surface then says that this build
// has no service. Where the client trusts certificates of its own (a double's), the transcription
// route at its address trusts the same ones.
std::shared_ptr<ServiceClient> chooseServiceClient(std::optional<std::string_view> address, const AppInfo& appInfo,
                                                   CurlServiceTransport::Settings settings = {});

// The client of this build: its built-in address, and Qt's view of the network for parts that
// wait while the computer is offline. A build with the service double and without an address gets
// the double over loopback (`loopbackServiceDouble`), which tells `doubleCodeShown` of the codes
// its own double sends; no other build calls it.
std::shared_ptr<ServiceClient> serviceClientOfThisBuild(const AppInfo& appInfo,
                                                        std::function<void(const std::string& code)> doubleCodeShown = {});

}  // namespace tallowmere::platform
