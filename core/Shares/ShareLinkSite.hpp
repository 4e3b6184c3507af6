#pragma once

#include <string>

#include "core/Environment/ServiceInUse.hpp"

namespace tallowmere {

// The site a share's link points at. A service of the person's own serves the page a link opens,
// so its links point there; links made through the build's own service, or with none, point at the
// maker's site.
std::string shareLinkSite(const ServiceInUse& inUse);

}  // namespace tallowmere
