#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/UUID.hpp"
#include "core/Sharing/ShareKey.hpp"

namespace tallowmere {

// The link of a link share: the product site's scheme, host and port, the path "/s/" and the
// share id in lower case, and the share key as the fragment. The fragment never reaches a server
// when the link is opened in a browser, so the site never sees the key.
namespace ShareLink {

struct Parsed {
  base::UUID shareID;
  ShareKey key;
};

// The site's path, query and fragment are replaced. A site address that cannot be taken apart
// gives the relative link "/s/<id>#<key>".
std::string make(std::string_view site, const base::UUID& shareID, const ShareKey& key);

// The share id and key of a link on any host: a path of exactly the pieces "s" and an id (empty
// pieces ignored, the id in either case) and a fragment that is a key's text. None otherwise.
std::optional<Parsed> parse(std::string_view address);

// The share page hands a link to the program on this computer as "tallowmere:/s/<id>#<key>":
// the scheme the program's desktop entry handles, the link's own path and fragment, and no host
// (the program claims through the service it is signed in to, whatever the page's host was).
inline constexpr std::string_view programScheme = "tallowmere:";
std::string programLink(const base::UUID& shareID, const ShareKey& key);
// The share id and key of a program link; none for any other text (another scheme, a host, a
// query, a path or fragment that is not a share's, a text longer than a program link can be).
std::optional<Parsed> parseProgramLink(std::string_view text);

}  // namespace ShareLink

}  // namespace tallowmere
