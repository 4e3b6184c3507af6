#pragma once

#include <string_view>

namespace base {

// Whether `address` is one the program may send to or open: the scheme "https" in lower case; a
// host that is a name of letters, digits, dots and hyphens or an IPv6 literal in brackets; an
// optional port from 1 to 65535; no user name or password; and only visible ASCII anywhere (no
// space, control character or byte of another encoding). The service's address, every address an
// answer or a feed hands out and every link of the remote configuration pass it before use, so
// what one of them takes the others take too.
bool isHttpsAddress(std::string_view address);

}  // namespace base
