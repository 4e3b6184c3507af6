#pragma once

#include <string_view>

namespace tallowmere {

// Whether `address` is one this client may send to: the scheme "https" in lower case, a host,
// and no space or control character anywhere. The service's own address and every storage
// address an answer hands out pass this before anything is sent to them.
bool isHttpsAddress(std::string_view address);

}  // namespace tallowmere
