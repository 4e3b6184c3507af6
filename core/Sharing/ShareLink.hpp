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

}  // namespace ShareLink

}  // namespace tallowmere
