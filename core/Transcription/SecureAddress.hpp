#pragma once

#include <string_view>

namespace tallowmere {

// Whether `address` is an https address as base::isHttpsAddress has it, its scheme in either case:
// the only kind of address a request carrying a key or an account token may go to.
bool isSecureAddress(std::string_view address);

}  // namespace tallowmere
