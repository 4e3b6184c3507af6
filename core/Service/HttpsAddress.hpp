#pragma once

#include "base/HttpsAddress.hpp"

namespace tallowmere {

// The one https rule, kept in base so that the configuration package below core keeps it too.
using base::isHttpsAddress;

}  // namespace tallowmere
