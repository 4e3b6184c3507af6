#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/Environment/AppInfo.hpp"
#include "core/Service/ServiceClient.hpp"

namespace tallowmere::platform {

// The service of a build with the double and without a service address: the program's own HTTPS
// client pointed at a double on loopback, so that every account, sync and sharing road runs
// through the real client and libcurl on one machine.
//
// Given the double program's address (`DoubleFrontShared`), the client talks to that one, trusting
// the certificate named with it. Otherwise a new double on the wall clock, served by its own
// loopback front for as long as the client lives, trusting only the front's certificate; every
// one-time code it sends goes to standard error as a line and to `codeShown` (on the front's
// thread), since it reaches no mailbox.
std::shared_ptr<ServiceClient> loopbackServiceDouble(const AppInfo& appInfo,
                                                     std::function<void(const std::string& code)> codeShown);

}  // namespace tallowmere::platform
