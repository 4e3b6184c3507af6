#pragma once

#include <memory>

#include "core/Environment/AppInfo.hpp"
#include "core/Service/ServiceClient.hpp"

namespace tallowmere::platform {

// The service of a debug build without a service address: a new service double on the wall clock,
// served by its loopback front, and the program's own HTTPS client pointed at it, trusting only the
// front's certificate. Every account, sync and sharing road then runs through the real client and
// libcurl on one machine. The double and its front live as long as the client. A test build given
// the address of a test's own double (DoubleFrontShared) talks to that one instead.
std::shared_ptr<ServiceClient> loopbackServiceDouble(const AppInfo& appInfo);

}  // namespace tallowmere::platform
